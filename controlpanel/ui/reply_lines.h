#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace millora {

// What one whole line of the serial controller's reply means to a run.
enum class ReplyKind {
    Ok,      // the acknowledgement of one sent line
    Error,   // the controller refused a line
    Status,  // a status report "<...>"
    Message, // any other readable text: end marks, probe results, buffer notes, values
    Garbage, // unreadable bytes: never an answer
};

// Classifies a reply line (without its line end). okText and errorText are
// the controller's answer words; an error line begins with errorText and
// does not run on into a longer word.
ReplyKind ClassifyReplyLine(const QString& line, const QString& okText, const QString& errorText);

// One whole reply line; cut when part of it was dropped for being too long.
struct ReplyLine {
    QString text;
    bool cut = false;
};

// Gathers the controller's bytes into whole lines (CR or LF ends a line;
// empty lines are dropped). An unfinished line keeps at most maxLineChars;
// the excess is dropped and counted, so a controller that babbles without
// line ends costs neither memory nor time.
class ReplyLineSplitter {
public:
    explicit ReplyLineSplitter(int maxLineChars = 4096) : maxLineChars_(maxLineChars) {}

    std::vector<ReplyLine> take(const QString& text);
    void clear();
    // Characters dropped since the last call of takeDropped.
    qint64 takeDropped();

private:
    int maxLineChars_;
    QString partial_;
    bool partialCut_ = false;
    qint64 dropped_ = 0;
};

} // namespace millora
