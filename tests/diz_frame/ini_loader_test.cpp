// The two machine INI layouts that DIZLoadConfigFromINI and
// DIZLoadLMConfigFromINI read.
#include <cstring>

#include "diz.h"
#include "diz/api/utf16_text.h"
#include "export_fixture.h"
#include "temp_dir.h"

using namespace diz;
using namespace diz::test;

namespace {

class IniLoaders : public ExportTest {
protected:
    // Installs the system so the INI exports have a machine definition to fill.
    void SetUp() override {
        ExportTest::SetUp();
        Install();
    }
    // Writes the content into the temporary folder and returns its path as UTF-16, the form the
    // exports take.
    std::u16string Path(const std::string& name, const std::string& content) {
        return Utf8ToUtf16(dir.file(name, content).string());
    }
    const TBaseMechanicalDef& Def() { return system->MachineDef(); }
    TempDir dir;
};

TEST_F(IniLoaders, MainLayoutReadsAxesAndMachineWideKeysFromAxis5) {
    // Main layout: [AXISn] sections with StepsMM, MaxVel, MaxAccel and soft limits; CRLF endings
    // are accepted, and the machine-wide keys come from [AXIS5].
    const std::u16string path = Path("machine.ini", "[AXIS0]\r\n"
                                                    "StepsMM=320.5\r\n"
                                                    "MaxVel=40\r\n"
                                                    "MaxAccel=250\r\n"
                                                    "SoftLimMin=-2\r\n"
                                                    "SoftLimMax=600\r\n"
                                                    "[axis1]\r\n"
                                                    "stepsmm = 160\r\n"
                                                    "[AXIS5]\r\n"
                                                    "3DAccel=123\r\n"
                                                    "3DVel=45.5\r\n"
                                                    "JogAccel=77\r\n"
                                                    "PauseAccel=0.3\r\n");
    ASSERT_EQ(DIZLoadConfigFromINI(path.c_str()), 0);
    EXPECT_EQ(Def().Axis(0).StepsMM(), 320.5);
    EXPECT_EQ(Def().Axis(0).MaxVelMMSec(), 40);
    EXPECT_EQ(Def().Axis(0).MaxAccel(), 250);
    EXPECT_EQ(Def().Axis(0).SoftLimMinMM(), -2);
    EXPECT_EQ(Def().Axis(0).SoftLimMaxMM(), 600);
    // The middle is (-2 + 600) / 2 = 299.
    EXPECT_EQ(Def().Axis(0).SoftLimMidMM(), 299);
    // Section and key names are case-insensitive; missing keys give the defaults.
    EXPECT_EQ(Def().Axis(1).StepsMM(), 160);
    // [axis1] gives no MaxVel or SoftLimMax, so 100 is used for both.
    EXPECT_EQ(Def().Axis(1).MaxVelMMSec(), 100);
    EXPECT_EQ(Def().Axis(1).SoftLimMaxMM(), 100);
    // AXIS5 exists, so C takes the defaults as well.
    EXPECT_EQ(Def().Axis(5).StepsMM(), 100);
    // AXIS5's 3DAccel and 3DVel become the machine's MaxAccelMMSec and MaxVelocityMMSec.
    EXPECT_EQ(Def().MaxAccelMMSec(), 123);
    EXPECT_EQ(Def().MaxVelocityMMSec(), 45.5);
    EXPECT_EQ(Def().JogAccel(), 77);
    EXPECT_EQ(Def().PauseAccel(), 0.3);
}

TEST_F(IniLoaders, MissingSectionLeavesThatAxisAlone) {
    // Set before loading: with no [AXIS2] section the loader must not touch axis 2, so 777
    // survives while axis 0 takes 50.
    system->MachineDef().Axis(2).SetStepsMM(777);
    const std::u16string path = Path("m.ini", "[AXIS0]\nStepsMM=50\n");
    ASSERT_EQ(DIZLoadConfigFromINI(path.c_str()), 0);
    EXPECT_EQ(Def().Axis(0).StepsMM(), 50);
    EXPECT_EQ(Def().Axis(2).StepsMM(), 777);
}

TEST_F(IniLoaders, MachineWideKeysOutsideAxis5AreNotRead) {
    // The same keys under [AXIS0] are ignored, so the machine-wide values are 100, 100, 100 and 1.
    const std::u16string path = Path("m.ini", "[AXIS0]\n3DVel=5\n3DAccel=6\n");
    ASSERT_EQ(DIZLoadConfigFromINI(path.c_str()), 0);
    EXPECT_EQ(Def().MaxVelocityMMSec(), 100);
    EXPECT_EQ(Def().MaxAccelMMSec(), 100);
    EXPECT_EQ(Def().JogAccel(), 100);
    EXPECT_EQ(Def().PauseAccel(), 1);
}

TEST_F(IniLoaders, AlternativeLayout) {
    // Alternative layout: [AXIS_n] sections with STEPS_PER_MM, MAX_MM_PER_SEC and
    // MAX_MM_PER_SEC_PER_SEC.
    const std::u16string path = Path("lm.ini", "[AXIS_0]\n"
                                               "STEPS_PER_MM=250\n"
                                               "MAX_MM_PER_SEC=30\n"
                                               "MAX_MM_PER_SEC_PER_SEC=200\n"
                                               "SoftLimMin=-1\n"
                                               "SoftLimMax=300\n"
                                               "[AXIS_2]\n"
                                               "MAX_MM_PER_SEC_PER_SEC=900\n"
                                               "[AXIS_5]\n"
                                               "JogAccel=55\n"
                                               "PauseAccel=0.5\n"
                                               "3DVel=1\n");
    // Axes without a section keep what they had; their acceleration still counts.
    for (int i = 0; i < 6; ++i)
        system->MachineDef().Axis(i).SetMaxAccel(10);
    ASSERT_EQ(DIZLoadLMConfigFromINI(path.c_str()), 0);
    EXPECT_EQ(Def().Axis(0).StepsMM(), 250);
    EXPECT_EQ(Def().Axis(0).MaxVelMMSec(), 30);
    // (-1 + 300) / 2 = 149.5.
    EXPECT_EQ(Def().Axis(0).SoftLimMidMM(), 149.5);
    // [AXIS_2] names no resolution, so it gets 100; its acceleration 900 is the largest axis
    // acceleration here, hence MaxAccelMMSec 900.
    EXPECT_EQ(Def().Axis(2).StepsMM(), 100);
    EXPECT_EQ(Def().Axis(2).MaxAccel(), 900);
    EXPECT_EQ(Def().Axis(1).MaxAccel(), 10);
    EXPECT_EQ(Def().MaxAccelMMSec(), 900);
    EXPECT_EQ(Def().MaxVelocityMMSec(), 30); // X's speed, not "3DVel"
    EXPECT_EQ(Def().JogAccel(), 55);
    EXPECT_EQ(Def().PauseAccel(), 0.5);
}

TEST_F(IniLoaders, MissingFileIsFileNotFoundAndReportedByTheNextStatus) {
    const std::u16string path = Utf8ToUtf16((dir.path() / "absent.ini").string());
    // Axis 0 is set beforehand so the unchanged 321 shows a missing file reads nothing.
    system->MachineDef().Axis(0).SetStepsMM(321);
    // A missing file returns 7 (File not Found) and the code is stored for the next status read.
    EXPECT_EQ(DIZLoadConfigFromINI(path.c_str()), 7);
    EXPECT_EQ(Def().Axis(0).StepsMM(), 321);
    THardwareStatusStructure status;
    std::memset(&status, 0, sizeof status);
    ASSERT_EQ(DIZGetHardwareStatus(&status), 0);
    EXPECT_EQ(status.ErrorNumber, 7);
    EXPECT_EQ(Utf16ToUtf8(status.StatMessage), "File not Found");
    // The status read clears the stored code.
    ASSERT_EQ(DIZGetHardwareStatus(&status), 0);
    EXPECT_EQ(status.ErrorNumber, 0);

    EXPECT_EQ(DIZLoadLMConfigFromINI(path.c_str()), 7);
    // A null path is treated like a missing file and also gives 7.
    EXPECT_EQ(DIZLoadConfigFromINI(nullptr), 7);
    // A folder is no INI file: nothing is read, not even the defaults.
    system->MachineDef().SetMaxVelocityMMSec(42);
    const std::u16string folder = Utf8ToUtf16(dir.path().string());
    EXPECT_EQ(DIZLoadConfigFromINI(folder.c_str()), 7);
    EXPECT_EQ(DIZLoadLMConfigFromINI(folder.c_str()), 7);
    EXPECT_EQ(Def().MaxVelocityMMSec(), 42);
}

TEST_F(IniLoaders, NumbersAreReadWithoutTheLocale) {
    // A comma is not taken as a decimal point whatever the locale, so 12,5 falls back to 100,
    // while 2.5e1 reads as 25.
    const std::u16string path = Path("m.ini", "[AXIS0]\nStepsMM=12,5\nMaxVel=2.5e1\n");
    ASSERT_EQ(DIZLoadConfigFromINI(path.c_str()), 0);
    EXPECT_EQ(Def().Axis(0).StepsMM(), 100); // not a number: the default
    EXPECT_EQ(Def().Axis(0).MaxVelMMSec(), 25);
}

} // namespace
