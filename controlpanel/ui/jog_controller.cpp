/*
 * Runs the manual machine functions as blocking sequences on the link. Each sequence starts a
 * command, follows it by polling until the position settles, then runs the link's stop sequence.
 * The view's delays let the window handle events meanwhile, so jogging_ blocks a second start, and
 * a release can set pauseJog_ while a move is being followed. Safe-height moves, returns to the
 * origin and touch-plate probing are built from absolute moves with fixed feeds.
 */
#include "jog_controller.h"

#include <cmath>

namespace millora {

namespace {

const QString ProbeCaption = QStringLiteral("Touch Plate");

// This is an exact comparison: a NaN in either position never matches, which followMove relies on
// for its first pass.
bool SamePosition(const TXyza& a, const TXyza& b) {
    for (int i = 0; i < 4; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

} // namespace

void JogController::startFlags() {
    jogging_ = true;
    stepping_ = view_.choices().stepping;
    pauseJog_ = false;
}

void JogController::buttonDown(const QString& buttonName) {
    // A press during another move's delays is ignored because jogging_ is still set.
    if (jogging_ || !link_ || !link_->active()) return;
    startFlags();
    const JogChoices c = view_.choices();
    followSpeed_ = c.speed;
    if (link_->prepareJog()) {
        const JogMove move = ButtonJog(buttonName, c.speed, stepping_, c.stepText, c.millimetre);
        if (move.mask != 0 && link_->jog(move, c.speed)) followMove();
    }
    // The stop sequence runs even when the controller did not answer or the button gave no axes
    // (mask 0).
    link_->stopAfterJog();
    view_.refreshPosition();
    jogging_ = stepping_ = pauseJog_ = false;
}

void JogController::buttonUp() {
    // A step runs to its end; a continuous jog ends when let go, also when
    // the release comes while the move is being followed.
    if (jogging_ && !stepping_) pauseJog_ = true;
}

void JogController::jogTo(const TXyza& offset, int mask, bool directMove) {
    if (jogging_ || !link_ || !link_->active()) return;
    startFlags();
    const JogChoices c = view_.choices();
    followSpeed_ = c.speed;
    JogMove move;
    move.offset = offset;
    move.mask = mask;
    move.absolute = directMove;
    move.words = JogWords(offset, mask);
    // The second argument is true only for a downward Z move, such as mask 4 with offset Z -1.
    move.feed = JogFeed(c.speed, (mask & 4) && offset.Z < 0);
    view_.delay(2);
    if (link_->jog(move, c.speed)) followMove();
    link_->stopAfterJog();
    // The move is followed again after the stop, so the display settles on the final position even
    // when the jog was refused.
    followMove();
    jogging_ = stepping_ = pauseJog_ = false;
}

void JogController::followMove() {
    view_.delay(5);
    link_->beginFollow(followSpeed_);
    TXyza last{NAN, NAN, NAN, NAN};
    int pass = 0;
    // waited counts only the 4 ms delays and not the time spent reading status, so the real limit
    // can run past FollowLimitMs.
    for (unsigned waited = 0;; waited += 4) {
        if (waited > FollowLimitMs) {
            link_->stopAfterJog();
            view_.message(QStringLiteral("Warning"),
                          QStringLiteral("The machine kept moving and was stopped."));
            return;
        }
        view_.delay(4);
        if (!link_->active()) return;
        // After a continuous jog is released, each pass sends the stop step with its pass number
        // instead of a status read.
        if (pauseJog_ && !stepping_)
            link_->stopReleasedJog(pass++);
        else
            link_->pollStatus();
        view_.refreshPosition();
        const TXyza now = link_->position();
        if (link_->moving()) continue;
        // The loop ends only when the machine is not moving and two reads in a row match. Because
        // last starts as NaN, that takes at least two passes.
        if (!SamePosition(now, last)) {
            last = now;
            continue;
        }
        return;
    }
}

void JogController::speedChosen(JogSpeed speed) {
    if (link_ && link_->active()) link_->speedChosen(speed);
}

QString JogController::stepChanged(const QString& stepText, bool up) const {
    return StepText(ChangedStep(stepText, up, view_.choices().millimetre));
}

void JogController::zero(const QString& axisText) {
    // An axis text for which ZeroMask gives 0 is ignored without a message.
    if (jogging_ || !link_ || !link_->active() || ZeroMask(axisText) == 0) return;
    jogging_ = true;
    const bool done = link_->zero(axisText);
    view_.delay(4);
    // The position is refreshed before and after the stop sequence, and the warning waits until
    // jogging_ is cleared.
    view_.refreshPosition();
    link_->stopAfterZero();
    view_.refreshPosition();
    jogging_ = false;
    if (!done)
        view_.message(QStringLiteral("Warning"),
                      QStringLiteral("The controller did not zero ") + axisText + QStringLiteral("."));
}

bool JogController::setCoordinates(const TXyza& values, int mask) {
    if (!link_ || !link_->active()) return false;
    const bool done = link_->setCoordinates(values, mask);
    view_.delay(5);
    view_.refreshPosition();
    if (!done)
        view_.message(QStringLiteral("Warning"),
                      QStringLiteral("The controller did not take the coordinates."));
    return done;
}

// Precondition: link_ is set, and each caller checks that first.
TXyza JogController::readPosition() {
    link_->pollStatus();
    return link_->position();
}

bool JogController::absoluteMove(const TXyza& target, int mask, double feed) {
    JogMove move;
    move.offset = target;
    move.mask = mask;
    move.absolute = true;
    move.feed = feed;
    move.words = JogWords(target, mask);
    // offset carries the target because absolute is set. The speed is that of the last started
    // move.
    return link_->jog(move, followSpeed_);
}

void JogController::moveToStartPoint() {
    if (jogging_ || !link_ || !link_->active()) return;
    const JogChoices c = view_.choices();
    jogging_ = true;
    pauseJog_ = false;
    stepping_ = false;
    followSpeed_ = c.speed;
    const TXyza p = readPosition();
    // Away from the origin, the optional lift comes first, then X and Y (mask 3) go to 0 with Z
    // unchanged. Already at the origin, Z drops at feed 30 to the surface height there, or to 0
    // without a surface.
    if (p.X != 0 || p.Y != 0) {
        if (c.safeHeightUp > 0) moveAwayFromMaterial(false, c.safeHeightUp);
        // The serial controller always travels to the origin at 90.
        const double feed = link_->kind() == LinkKind::Serial ? 90 : JogFeed(c.speed, false);
        absoluteMove(TXyza{0, 0, p.Z, 0}, 3, feed);
    } else {
        const double z = view_.surfaceHeightAt(0, 0).value_or(0.0);
        absoluteMove(TXyza{0, 0, z, 0}, 4, 30);
    }
    followMove();
    jogging_ = false;
    if (c.fileLoaded) view_.enableButtonsAfterMove();
    followMove();
}

void JogController::moveAwayFromMaterial(bool noMsgs, double upUnits) {
    if (!link_ || !link_->active()) return;
    // A value of 0 means the touch-plate thickness. The lift repeats while the operator answers
    // yes, unless noMsgs is set.
    if (upUnits == 0) upUnits = view_.choices().touchplateThickness;
    do {
        if (!link_->liftZ(upUnits)) {
            view_.message(QStringLiteral("Warning"), QStringLiteral("The controller did not lift Z."));
            return;
        }
        followMove();
    } while (!noMsgs &&
             view_.askYesNo(QStringLiteral("Help?"), QStringLiteral("Do you want to move Z higher?")));
}

bool JogController::moveToPosition(const TXyza& destination, bool moveToMaterial) {
    if (!link_ || !link_->active()) return false;
    const JogChoices c = view_.choices();
    // The safe height is the largest of a positive destination Z, safeHeightUp above the highest
    // surface point and the current Z. For example, destination Z -0.1, safeHeightUp 0.5, highest
    // surface 0.2 and current Z 0.3 give 0.7. Z rises to 0.7 at 120, then X and Y move at 90.
    double safe = destination.Z > 0 ? destination.Z : 0;
    const std::optional<double> hiZ = view_.surfaceHighestZ();
    if (hiZ && c.safeHeightUp + *hiZ > safe)
        safe = c.safeHeightUp + *hiZ;
    else if (c.safeHeightUp > safe)
        safe = c.safeHeightUp;
    TXyza p = readPosition();
    if (p.Z > safe) safe = p.Z;
    if (p.Z != safe) {
        if (!absoluteMove(TXyza{0, 0, safe, 0}, 4, 120)) return false;
        followMove();
    }
    if (!absoluteMove(TXyza{destination.X, destination.Y, 0, 0}, 3, 90)) return false;
    followMove();
    p = readPosition();
    if (moveToMaterial && p.Z != destination.Z) {
        if (!absoluteMove(TXyza{0, 0, destination.Z, 0}, 4, 30)) return false;
        followMove();
        readPosition();
    }
    return true;
}

bool JogController::touchplateCircuitComplete(bool fallback) {
    return link_ && link_->active() ? link_->touchplateCircuitComplete(fallback) : fallback;
}

std::optional<double> JogController::detectTouchplate(bool setCoord, bool noMsgs) {
    if (!link_ || !link_->active()) return {};
    const JogChoices c = view_.choices();
    // Without a plate plugged in the bit would run into the material.
    if (!link_->plateConnected()) {
        view_.message(ProbeCaption, noPlateText());
        return {};
    }
    view_.refreshPosition();
    const TouchplateAnswer answer = view_.askTouchplate();
    std::optional<double> offset;
    if (answer != TouchplateAnswer::Cancel) {
        view_.refreshPosition();
        view_.delay(4);
        // With the plate, its thickness is taken off. Without the plate, the bit touches the
        // material itself and nothing is taken off.
        double thickness = answer == TouchplateAnswer::Plate ? c.touchplateThickness : 0.0;
        bool ready = link_->readyToProbe();
        // The check repeats every 50 ms up to ProbeReadyWaitMs, which is 40 checks after the first
        // one.
        for (unsigned waited = 0; !ready && waited < ProbeReadyWaitMs; waited += 50) {
            view_.delay(50);
            ready = link_->readyToProbe();
        }
        if (!ready) {
            view_.message(ProbeCaption,
                          QStringLiteral("The machine did not get ready for probing. Nothing was moved."));
        } else if (!link_->probeDown()) {
            view_.message(ProbeCaption,
                          QStringLiteral("The touch plate was not touched. The Z coordinate was not set."));
        } else {
            followMove();
            const TXyza p = readPosition();
            thickness += ProbeAllowance(link_->kind(), link_->firmware(), c.millimetre);
            // For example, plate 0.5, allowance 0.01 and a stop at Z 2.0 give an offset of 1.49.
            // With setCoord and no surface, Z is then set to 0.51.
            offset = p.Z - thickness;
            if (setCoord) {
                const double z = thickness + view_.surfaceHeightAt(p.X, p.Y).value_or(0.0);
                if (!link_->setCoordinates(TXyza{0, 0, z, 0}, 4))
                    view_.message(ProbeCaption,
                                  QStringLiteral("The controller did not take the new Z coordinate."));
                readPosition();
            }
            followMove();
            moveAwayFromMaterial(noMsgs, ProbeLift(c.millimetre));
        }
    }
    // This runs on every path after the plate check, a cancel included.
    link_->stopAfterProbe();
    followMove();
    return offset;
}

void JogController::detectTouchplateClicked() {
    if (jogging_ || !link_ || !link_->active()) return;
    jogging_ = true;
    detectTouchplate(true, true);
    jogging_ = false;
}

} // namespace millora
