#include <gtest/gtest.h>

#include "engine/Paths.h"

namespace korvane {
namespace {

TEST(PathsTest, ANameFollowsEitherSeparatorAndLosesItsExtensionInsideItself) {
    struct Case {
        const char* path;
        const char* name;
        const char* stem;
    };
    for (const Case& c :
         {Case{"/music/Song.final.wav", "Song.final.wav", "Song.final"},
          Case{"/my.dir/Song", "Song", "Song"}, Case{"C:\\my.dir\\Song", "Song", "Song"},
          Case{"Song", "Song", "Song"}, Case{"/music/", "", ""}}) {
        EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
        EXPECT_EQ(StemOf(c.path), c.stem) << c.path;
    }
}

TEST(PathsTest, FoldersAndTheNamesInThemEndAtTheLastSlash) {
    EXPECT_EQ(EntryNameOf("/music/a\\b.wav"), "a\\b.wav");
    EXPECT_EQ(EntryNameOf("b.wav"), "b.wav");
    EXPECT_EQ(FolderOf("/music/Song.wav"), "/music");
    EXPECT_EQ(FolderOf("/Song.wav"), "/");
    EXPECT_EQ(FolderOf("Song.wav"), ".");
    EXPECT_EQ(FolderOf("/music/a\\b.wav"), "/music");
}

// Only a name without an extension gets one: a folder's dot or a leading dot is none.
TEST(PathsTest, AnExtensionIsAddedToANameWithoutOne) {
    EXPECT_EQ(WithExtensionIfNone("/my.dir/marks", ".cue"), "/my.dir/marks.cue");
    EXPECT_EQ(WithExtensionIfNone("/music/.marks", ".cue"), "/music/.marks.cue");
    EXPECT_EQ(WithExtensionIfNone("/music/marks.txt", ".cue"), "/music/marks.txt");
    EXPECT_EQ(WithExtensionIfNone("/music/marks.CUE", ".cue"), "/music/marks.CUE");
}

TEST(PathsTest, JoiningPutsOneSlashBetweenFolderAndName) {
    EXPECT_EQ(JoinPath("/music", "a.wav"), "/music/a.wav");
    EXPECT_EQ(JoinPath("/music/", "a.wav"), "/music/a.wav");
    EXPECT_EQ(JoinPath("", "a.wav"), "a.wav");
    // The same rule for a folder alone: it gets its trailing slash, whatever its last character.
    EXPECT_EQ(JoinPath("/music", ""), "/music/");
    EXPECT_EQ(JoinPath("/", ""), "/");
    EXPECT_EQ(JoinPath("/odd\\", ""), "/odd\\/");
    EXPECT_EQ(JoinPath("", ""), "");
}

}  // namespace
}  // namespace korvane
