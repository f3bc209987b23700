/*
 * Tests how the built-in configuration resources are written into a Startup folder. Each extractor
 * writes its file with CR LF line ends only when the file is absent, and returns its path. The
 * written contents must match the stored resource line for line. A failed write throws
 * ConfigFileError and leaves no file behind, and the written post file can then be read by
 * lx::LoadPost. The fixture gives each test a fresh temporary folder containing Startup and
 * removes it afterwards.
 */
#include "lx/lx.h"
#include "print3d/config/config_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

using namespace print3d;
namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode, so CR bytes stay in the result.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits only at CR LF, so a bare LF stays inside a line. Any text after the last CR LF is
// reported, which means a file must end with a line end.
std::vector<std::string> crlfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t pos = 0;
    for (size_t end; (end = bytes.find("\r\n", pos)) != std::string::npos; pos = end + 2)
        lines.push_back(bytes.substr(pos, end - pos));
    EXPECT_EQ(pos, bytes.size()) << "text after the last CR LF";
    return lines;
}

class ConfigFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kv3dconfig-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, so the pattern's own writable buffer is passed to
        // it.
        folder_ = mkdtemp(pattern.data());
        fs::create_directory(folder_ / "Startup");
    }
    void TearDown() override {
        // Write permission is given back first, because one test takes it away and remove_all
        // would then fail inside Startup.
        fs::permissions(folder_ / "Startup", fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder_);
    }
    fs::path folder_;
};

// Pairs each extractor with the file name it writes and the number of CR LF lines it should
// produce.
struct BuiltIn {
    const char* fileName;
    fs::path (*extract)(const fs::path&);
    size_t lines;
};
const BuiltIn kBuiltIns[] = {
    {"Configs.ini", &ExtractConfigIni, 89},
    {"Default.gsc", &ExtractDefaultGsc, 100},
    {"Posts.Cfg", &ExtractPostsCfg, 77},
};

} // namespace

TEST_F(ConfigFolder, FirstStartWritesEachBuiltInFileWithCrLf) {
    for (const BuiltIn& b : kBuiltIns) {
        SCOPED_TRACE(b.fileName);
        const fs::path file = b.extract(folder_);
        EXPECT_EQ(file, folder_ / "Startup" / b.fileName);
        const std::string bytes = readBytes(file);
        EXPECT_EQ(crlfLines(bytes).size(), b.lines);
        // The first LF in the file must come straight after a CR.
        EXPECT_EQ(bytes.find('\n', 0), bytes.find("\r\n") + 1);
        // The stored resource with every line end made CR LF.
        std::string expected;
        // The getline loop drops each LF and adds CR LF in its place, turning the stored resource
        // into the expected bytes.
        std::istringstream resource(readBytes(fs::path(PRINT3D_RESOURCES) / b.fileName));
        for (std::string line; std::getline(resource, line);)
            expected += line + "\r\n";
        EXPECT_EQ(bytes, expected);
    }
}

TEST_F(ConfigFolder, BuiltInContentsKeepTheirExactLines) {
    for (const BuiltIn& b : kBuiltIns)
        b.extract(folder_);
    const auto ini = crlfLines(readBytes(folder_ / "Startup" / "Configs.ini"));
    EXPECT_EQ(ini.front(), "[Test]");
    EXPECT_EQ(ini[55], "config=Test");
    EXPECT_EQ(ini[56], "");
    EXPECT_EQ(ini.back(), "Adhesion=0.000");

    const auto gsc = crlfLines(readBytes(folder_ / "Startup" / "Default.gsc"));
    EXPECT_EQ(gsc.front(), "[INITIALIZATIONSCRIPT]");
    // A count of exactly 1 shows that each line is present, spelled exactly, and not repeated.
    EXPECT_EQ(std::count(gsc.begin(), gsc.end(), "G15.6 X0 Y0 Z0 A0 B0 "), 1);
    EXPECT_EQ(
        std::count(gsc.begin(), gsc.end(), "G15.3 X-10 Y-10 Z0.0 A-.25 B-.25 C0  (set axis Soft Lim Min)"),
        1);
    EXPECT_EQ(
        std::count(gsc.begin(), gsc.end(), "G0 Z-0.125  (Back Off Homing Switch by moving Z down -.125)"), 1);
    EXPECT_EQ(std::count(gsc.begin(), gsc.end(), "G66 Z0  (Set Z=0 right at the table)"), 1);
    EXPECT_EQ(gsc[97], "G1 Z2.0 F50 (move Up a couple inches off the table)");
    EXPECT_EQ(gsc[98], "");
    EXPECT_EQ(gsc[99], "");

    const auto posts = crlfLines(readBytes(folder_ / "Startup" / "Posts.Cfg"));
    EXPECT_EQ(posts[0], "[Tolvane3D]");
    EXPECT_EQ(posts[1], "Extension=dnc");
    EXPECT_EQ(posts[37], "");
    EXPECT_EQ(posts[38], "[Kavrel3D]");
    EXPECT_EQ(posts[39], "Extension=tap");
    EXPECT_EQ(posts[74], "Footer1= M02");
    EXPECT_EQ(posts[75], "");
    EXPECT_EQ(posts[76], "");
    // Apart from the name and extension the two sections are alike.
    EXPECT_TRUE(std::equal(posts.begin() + 2, posts.begin() + 38, posts.begin() + 40));
}

TEST_F(ConfigFolder, ExistingFilesAreNeverTouchedAndDeletedOnesComeBack) {
    for (const BuiltIn& b : kBuiltIns) {
        SCOPED_TRACE(b.fileName);
        const fs::path file = folder_ / "Startup" / b.fileName;
        // A file edited beforehand is left as it is, and its path is still returned.
        std::ofstream(file, std::ios::binary) << "edited\n";
        EXPECT_EQ(b.extract(folder_), file);
        EXPECT_EQ(readBytes(file), "edited\n");
        fs::remove(file);
        b.extract(folder_);
        EXPECT_EQ(crlfLines(readBytes(file)).size(), b.lines);
    }
    // Only the one spelling is written.
    EXPECT_FALSE(fs::exists(folder_ / "Startup" / "configs.ini"));
}

TEST_F(ConfigFolder, AFileThatCannotBeWrittenIsReportedAndLeavesNothing) {
    // A folder with no Startup directory makes extraction throw.
    EXPECT_THROW(ExtractConfigResource(folder_ / "missing", "x.ini", "configIni"), ConfigFileError);
    if (geteuid() != 0) { // permissions do not bind root
        // Removing owner write on Startup makes creating the file fail, and no partial file may
        // remain.
        fs::permissions(folder_ / "Startup", fs::perms::owner_write, fs::perm_options::remove);
        EXPECT_THROW(ExtractPostsCfg(folder_), ConfigFileError);
        EXPECT_FALSE(fs::exists(folder_ / "Startup" / "Posts.Cfg"));
    }
}

TEST_F(ConfigFolder, UnknownResourceIsAnError) {
    // An unknown resource name throws and creates nothing.
    EXPECT_THROW(ExtractConfigResource(folder_, "x.ini", "noSuchResource"), ConfigFileError);
    EXPECT_FALSE(fs::exists(folder_ / "Startup" / "x.ini"));
}

TEST_F(ConfigFolder, LoadPostReadsTheBuiltInPostDefinition) {
    lx::TVQPostProcessor post;
    lx::CreatePost(post);
    lx::InitDefaultPost(post);
    // The path returned by the extractor is passed straight to LoadPost.
    ASSERT_TRUE(lx::LoadPost(post, "Kavrel3D", ExtractPostsCfg(folder_)));
    EXPECT_EQ(post.Name, "Kavrel3D");
    EXPECT_EQ(post.Extension, "tap");
    EXPECT_EQ(post.CommentChar, "(");
    EXPECT_EQ(post.EndComment, ")");
    EXPECT_TRUE(post.Decimal);
    EXPECT_TRUE(post.WriteComment);
    EXPECT_EQ(post.GCodeStart, 2);
    EXPECT_EQ(post.GCodeIncrement, 2);
    EXPECT_EQ(post.MaxLineNumber, 9999999);
    EXPECT_FALSE(post.AppendFile);
    EXPECT_EQ(post.Header, (lx::TStringList{" G90"}));
    EXPECT_EQ(post.Footer, (lx::TStringList{" G00 X0 Y0", " M02"}));

    // Tokens 0 to 15 without 8, indexed by their number.
    ASSERT_EQ(post.TokenDef.size(), 16u);
    // Token 8 is the only default-constructed entry, so the vector is indexed by token number with
    // a gap at 8.
    EXPECT_EQ(post.TokenDef[8], lx::TVQToken{});
    EXPECT_EQ(std::count(post.TokenDef.begin(), post.TokenDef.end(), lx::TVQToken{}), 1);
    EXPECT_EQ(post.TokenDef[0], (lx::TVQToken{" X", 4, "%1.4f", false}));
    EXPECT_EQ(post.TokenDef[6], (lx::TVQToken{"N", 15, "%.4d", false}));
    EXPECT_EQ(post.TokenDef[11], (lx::TVQToken{" G04 P", 19, "%1.0f", false}));
    EXPECT_EQ(post.TokenDef[12], (lx::TVQToken{" ", 0, " ", false}));

    ASSERT_EQ(post.Scripts.size(), 10u);
    EXPECT_EQ(post.Scripts[0].Command, " G01");
    EXPECT_EQ(post.Scripts[0].Definition.size(), 8u);
    EXPECT_EQ(post.Scripts[0].Definition.front(), (lx::TVQScriptCode{-1, false}));
    EXPECT_EQ(post.Scripts[0].Definition.back(), (lx::TVQScriptCode{7, true}));
    EXPECT_EQ(post.Scripts[8].Command, " G81");
    EXPECT_EQ(post.Scripts[8].Definition[4], (lx::TVQScriptCode{10, false}));
    EXPECT_EQ(post.Scripts[9].Command, " ");

    // The copy already holds the first post, so the check shows that loading the second section
    // gives the same token definitions and a different extension.
    lx::TVQPostProcessor other = post;
    ASSERT_TRUE(lx::LoadPost(other, "Tolvane3D", folder_ / "Startup" / "Posts.Cfg"));
    EXPECT_EQ(other.Extension, "dnc");
    EXPECT_EQ(other.TokenDef, post.TokenDef);
}
