/*
 * Checks LoadPost, which fills a TVQPostProcessor from an INI-style file section. The section is
 * matched by name without regard to case. A missing file or section returns false and leaves the
 * record unchanged. Tokens and Scripts entries are placed by their key number, and forms or
 * indexes that fail the checks are dropped. Each test starts from the defaults and writes its file
 * into a temporary folder the fixture creates and removes.
 */
#include "lx/lx.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace lx;
namespace fs = std::filesystem;

namespace {

class PostFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lxpost-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, which is why the pattern is a mutable std::string
        // buffer.
        folder_ = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path write(const std::string& text) {
        const fs::path file = folder_ / "Posts.Cfg";
        // Binary mode writes the \r\n endings exactly as given. Every call overwrites the same
        // Posts.Cfg in the folder.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    // CreatePost runs before InitDefaultPost; the tests compare against this record to see which
    // fields a load changed.
    static TVQPostProcessor defaultPost() {
        TVQPostProcessor post;
        CreatePost(post);
        InitDefaultPost(post);
        return post;
    }

    fs::path folder_;
};

} // namespace

// Keys are matched without regard to case too (extension, COMMENT). The sections before and after
// the named one are ignored, so neither Header0=X nor Footer0=M30 is read. IncludeComment=0 and
// DecimalCharacter=F both read as false.
TEST_F(PostFile, ReadsOnlyTheNamedSectionWithoutRegardToCase) {
    const fs::path file =
        write("[Other]\r\nExtension=dnc\r\nHeader0=X\r\n"
              "[kavrel3d]\r\nextension=nc\r\nCOMMENT=;\r\nEndComment=\r\n"
              "Start=10\r\nIncrement=5\r\nMaxBlock=99\r\nIncludeComment=0\r\nDecimalCharacter=F\r\n"
              "Header0= G90\r\nHeader1= G21  \r\nHeader3=skipped after a gap\r\n"
              "[Later]\r\nFooter0=M30\r\n");
    TVQPostProcessor post = defaultPost();
    ASSERT_TRUE(LoadPost(post, "Kavrel3D", file));
    // Name takes the spelling passed to LoadPost, not the spelling of the section header.
    EXPECT_EQ(post.Name, "Kavrel3D");
    EXPECT_EQ(post.Extension, "nc");
    EXPECT_EQ(post.CommentChar, ";");
    EXPECT_EQ(post.EndComment, "");
    EXPECT_EQ(post.GCodeStart, 10);
    EXPECT_EQ(post.GCodeIncrement, 5);
    EXPECT_EQ(post.MaxLineNumber, 99);
    EXPECT_FALSE(post.WriteComment);
    EXPECT_FALSE(post.Decimal);
    // Leading spaces in a value are kept and trailing ones are dropped. Header3 is not read
    // because Header2 is absent, so numbered keys stop at the first gap.
    EXPECT_EQ(post.Header, (TStringList{" G90", " G21"}));
    EXPECT_TRUE(post.Footer.empty());
}

TEST_F(PostFile, MissingFileOrSectionLeavesTheRecordAsItWas) {
    TVQPostProcessor post = defaultPost();
    const TVQPostProcessor before = post;
    EXPECT_FALSE(LoadPost(post, "Kavrel3D", folder_ / "absent.cfg"));
    EXPECT_EQ(post, before);
    EXPECT_FALSE(LoadPost(post, "Kavrel3D", write("[Tolvane3D]\nExtension=dnc\n")));
    EXPECT_EQ(post, before);
    // Keys the section lacks keep their defaults.
    ASSERT_TRUE(LoadPost(post, "Kavrel3D", write("\xEF\xBB\xBF[Kavrel3D]\nExtension=gc\n")));
    EXPECT_EQ(post.Extension, "gc");
    EXPECT_EQ(post.CommentChar, before.CommentChar);
    EXPECT_EQ(post.MaxLineNumber, before.MaxLineNumber);
}

TEST_F(PostFile, TokensAndScriptsAreIndexedByTheirKeyNumber) {
    // From the expectations, a token line reads number*address*form*flag. For example, 4*
    // X*%1.4f*F becomes {" X", 4, "%1.4f", false}. A script line holds the command in its second
    // field, then pairs of index and flag.
    const fs::path file = write("[P]\n"
                                "Tokens0=4* X*%1.4f*F\n"
                                "Tokens2=15*N*%.4d*T\n"
                                "Tokens3=0* * *F\n"
                                "Scripts1=F* G01*-1*F*0*T*2*F\n"
                                "Scripts0=F* *0*T\n");
    TVQPostProcessor post = defaultPost();
    ASSERT_TRUE(LoadPost(post, "P", file));
    // The highest key is Tokens3, so there are four entries; the missing Tokens1 leaves a default
    // TVQToken at index 1.
    ASSERT_EQ(post.TokenDef.size(), 4u);
    EXPECT_EQ(post.TokenDef[0], (TVQToken{" X", 4, "%1.4f", false}));
    EXPECT_EQ(post.TokenDef[1], TVQToken{});
    EXPECT_EQ(post.TokenDef[2], (TVQToken{"N", 15, "%.4d", true}));
    EXPECT_EQ(post.TokenDef[3], (TVQToken{" ", 0, " ", false}));
    // Scripts1 appears before Scripts0 in the file, yet each lands at its own key number.
    ASSERT_EQ(post.Scripts.size(), 2u);
    EXPECT_EQ(post.Scripts[0].Command, " ");
    EXPECT_EQ(post.Scripts[0].Definition, (std::vector<TVQScriptCode>{{0, true}}));
    EXPECT_EQ(post.Scripts[1].Command, " G01");
    EXPECT_EQ(post.Scripts[1].Definition, (std::vector<TVQScriptCode>{{-1, false}, {0, true}, {2, false}}));
}

// Only the two tokens at keys 0 and 1 exist, so the script pairs naming 5, -2 and the non-number x
// are dropped, while 1 survives. A MaxBlock too large for int32 is clamped to the int32 maximum.
TEST_F(PostFile, HostileEntriesAreDisarmed) {
    const fs::path file = write("[P]\n"
                                "Tokens0=4* X*%s%n*F\n"              // not a number format
                                "Tokens1=5* Y*%1.4f %d*F\n"          // two conversions
                                "Tokens999999=1* Z*%1.4f*F\n"        // beyond the token bound
                                "Scripts0=F* G01*5*F*-2*F*1*T*x*T\n" // indexes naming no token
                                "MaxBlock=99999999999999\n");
    TVQPostProcessor post = defaultPost();
    ASSERT_TRUE(LoadPost(post, "P", file));
    ASSERT_EQ(post.TokenDef.size(), 2u);
    EXPECT_EQ(post.TokenDef[0].Form, "");
    // A refused form is blanked, but the rest of the token, such as its address, is still loaded.
    EXPECT_EQ(post.TokenDef[0].Addres, " X");
    EXPECT_EQ(post.TokenDef[1].Form, "");
    ASSERT_EQ(post.Scripts.size(), 1u);
    EXPECT_EQ(post.Scripts[0].Definition, (std::vector<TVQScriptCode>{{1, true}}));
    EXPECT_EQ(post.MaxLineNumber, std::numeric_limits<int32_t>::max());
}
