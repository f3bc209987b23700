#pragma once
// Manual machine functions of the main window: jog by button or key
// (continuous or by step), zero, set position, move to X0 Y0 or to a
// position at a safe height, lift Z, and find the material with the touch
// plate. The window gives its choices and dialogs through JogView.

#include "jog_machine_link.h"
#include "jog_table.h"

#include "controlpanel/machine/AxisRecords.h"

#include <QString>

#include <optional>

namespace millora {

enum class TouchplateAnswer { Plate, NoPlate, Cancel };

struct JogChoices {
    JogSpeed speed = JogSpeed::Medium;
    bool stepping = false;
    QString stepText;
    bool millimetre = false;
    double safeHeightUp = 0;        // display units
    double touchplateThickness = 0; // display units
    bool fileLoaded = false;
};

class JogView {
public:
    virtual ~JogView() = default;
    virtual JogChoices choices() const = 0;
    // Waits, letting the window handle its events meanwhile.
    virtual void delay(unsigned milliseconds) = 0;
    virtual void refreshPosition() = 0;
    virtual bool askYesNo(const QString& caption, const QString& text) = 0;
    virtual void message(const QString& caption, const QString& text) = 0;
    virtual TouchplateAnswer askTouchplate() = 0;
    // The virtual surface, when it is on and set up.
    virtual std::optional<double> surfaceHeightAt(double x, double y) {
        (void)x, (void)y;
        return {};
    }
    virtual std::optional<double> surfaceHighestZ() { return {}; }
    virtual void enableButtonsAfterMove() {}
};

class JogController {
public:
    JogController(JogView& view) : view_(view) {}

    // The active link, or none.
    void setLink(JogMachineLink* link) { link_ = link; }
    JogMachineLink* link() const { return link_; }

    bool jogging() const { return jogging_; }

    // A jog button pressed / released (also the mouse leaving it).
    void buttonDown(const QString& buttonName);
    void buttonUp();
    // One jog to an offset, or to a position when directMove.
    void jogTo(const TXyza& offset, int mask, bool directMove);
    void speedChosen(JogSpeed speed);
    // Step size after "+" / "-".
    QString stepChanged(const QString& stepText, bool up) const;

    void zero(const QString& axisText);
    bool setCoordinates(const TXyza& values, int mask);
    void moveToStartPoint();
    void moveAwayFromMaterial(bool noMsgs, double upUnits);
    bool moveToPosition(const TXyza& destination, bool moveToMaterial);
    // The probed top of the material; empty when probing did not happen.
    std::optional<double> detectTouchplate(bool setCoord, bool noMsgs);
    void detectTouchplateClicked();
    bool touchplateCircuitComplete(bool fallback);

    // Longest wait for the machine to get ready for probing.
    static constexpr unsigned ProbeReadyWaitMs = 2000;
    // Longest time the display follows one move.
    static constexpr unsigned FollowLimitMs = 15 * 60 * 1000;

    static QString noPlateText() {
        return QStringLiteral(
            "Can not detect Touch Plate.  Please make sure the Touch Plate is plugged into the "
            "controller.");
    }

private:
    void startFlags();
    void followMove();
    bool absoluteMove(const TXyza& target, int mask, double feed);
    TXyza readPosition();

    JogView& view_;
    JogMachineLink* link_ = nullptr;
    bool jogging_ = false;
    bool stepping_ = false;
    bool pauseJog_ = false;
    JogSpeed followSpeed_ = JogSpeed::Medium;
};

} // namespace millora
