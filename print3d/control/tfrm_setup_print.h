#pragma once

// "Setup Print Parameters": the user edits the print parameters, keeps them
// as named sets and switches them between inches and millimetres. The print
// control window computes its slicing parameters from what this window
// shows.

#include "lx/records/parameters.h"
#include "print3d/control/control_dialogs.h"
#include "print3d/control/parameter_sets.h"

#include <QDialog>

#include <functional>
#include <map>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace print3d {

class TfrmSetupPrint : public QDialog {
    Q_OBJECT
public:
    // Opens the set named under "last" (or the first set) of configsIni.
    TfrmSetupPrint(const std::filesystem::path& configsIni, QWidget* parent = nullptr);

    void setDialogs(TControlDialogs dialogs) { fDialogs = std::move(dialogs); }
    // Why the parameter file could not be read at creation; empty when it was.
    const std::string& readError() const { return fReadError; }
    // The head-alignment tests: head 1 or 2, vertical or horizontal lines.
    std::function<void(int headNo, bool vertical)> onAlignPattern;

    // The parameters as the edits show them now (saved or not).
    TPrintParameterSet currentSet() const;
    void SetUserPars(lx::TVQLXParameters& pars) const;

    // The units the edits show.
    bool InchUnits = true;

    // Handlers, public for the tests.
    void cmbConfigChange();
    void rbInchClick();
    void btnSaveConfigClick();
    void btnDeleteConfigClick();
    void loadSet(const std::string& name);

    QComboBox* cmbConfig = nullptr;
    QRadioButton* rbInch = nullptr;
    QRadioButton* rbMM = nullptr;

    void done(int result) override;

private:
    void build();
    void showSet(const TPrintParameterSet& set);
    void fillNames(const std::string& shown);
    void report(const std::string& message);
    void enableHead(int head, bool on);

    TParameterSetStore fStore;
    TControlDialogs fDialogs;
    std::map<std::string, QLineEdit*> fTexts;
    std::map<std::string, QAbstractButton*> fFlags;
    QButtonGroup* fFill = nullptr;
    QButtonGroup* fShell = nullptr;
    QButtonGroup* fSupportHead = nullptr;
    std::array<QGroupBox*, 2> fHeadGroups{};
    std::array<std::vector<QWidget*>, 2> fHeadControls;
    std::string fReadError;
};

} // namespace print3d
