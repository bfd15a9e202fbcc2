/*
 * Checks how a job turns a source path, a format index and an output folder into the path of a
 * file to write. A test puts the first two into the window's controls and the folder into the job,
 * then calls MakeOutputFileName, which returns the path and also rewrites the stored folder. The
 * fake file system decides which names are taken, and the fake application records messages.
 * Files, handlers and the folder persist between calls within a test, so the order of steps
 * matters there.
 */
#include "job_fixture.h"

namespace {

class Naming : public JobTest {
 protected:
  // Sets all three inputs on every call, the folder included, because MakeOutputFileName leaves
  // its normalised form behind in FOutputDir.
  Text Name(const Text& source, int format, const Text& folder) {
    w.SourceEdit.text = source;
    w.FormatRadioGroup.index = format;
    Job().FOutputDir() = folder;
    return Job().MakeOutputFileName();
  }
};

}  // namespace

TEST_F(Naming, SuffixReplacesOnlyTheTrailingExtension) {
  const struct {
    const char16_t* source;
    int format;
    const char16_t* folder;
    const char16_t* result;
  } cases[] = {
      {u"D:\\Clips\\clip.mov", 3, u"D:\\Out", u"D:\\Out\\clip.dvd(pal).vob"},
      {u"D:\\Clips\\CLIP.MOV", 0, u"D:\\Out\\", u"D:\\Out\\CLIP.mp4"},
      {u"D:\\Clips\\my.movie.mov", 0, u"D:\\Out", u"D:\\Out\\my.movie.mp4"},
      {u"D:\\Clips\\clip", 0, u"D:\\Out", u"D:\\Out\\clip.mp4"},
      {u"D:\\Clips\\clip", 1, u"D:\\Out", u"D:\\Out\\clip.divx"},
      {u"D:clip.mov", 2, u"D:\\Out", u"D:\\Out\\clip.dvd(ntsc).vob"},
      {u"clip.mov", 4, u"D:\\Out", u"D:\\Out\\clip.vcd(ntsc).vob"},
      {u"D:\\a b\\c d.mov", 5, u"E:\\x y", u"E:\\x y\\c d.vcd(pal).vob"},
      {u"D:\\Clips\\clip.mov", 6, u"D:\\Out", u"D:\\Out\\clip.xvid.avi"},
      {u"D:\\Clips\\clip.mov", 7, u"D:\\Out", u"D:\\Out\\clip.psp.mp4"},
      {u"D:\\Clips.d\\clip", 0, u"D:\\Out", u"D:\\Out\\clip.mp4"},  // a dot in the folder is no extension
  };
  // Only the text from the last dot of the file name is replaced, so my.movie.mov gives
  // my.movie.mp4. The drive colon ends the folder part too: D:clip.mov yields the base name clip.
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.source));
    EXPECT_EQ(Name(c.source, c.format, c.folder), c.result);
  }
}

TEST_F(Naming, OutputFolderIsNormalisedInPlace) {
  const struct {
    const char16_t* given;
    const char16_t* stored;
  } cases[] = {
      {u"  D:\\Out \t", u"D:\\Out\\"}, {u"D:\\", u"D:\\"}, {u"D:", u"D:\\"}, {u"", u"\\"}, {u"D:\\Out/", u"D:\\Out/\\"},
  };
  // Outer blanks go first, then a backslash is added unless one already ends the text. A forward
  // slash does not count as one here, so D:\Out/ becomes D:\Out/\, and an empty folder becomes a
  // lone backslash.
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.given));
    const Text result = Name(u"D:\\Clips\\clip.mov", 0, c.given);
    EXPECT_EQ(Job().FOutputDir(), c.stored);
    EXPECT_EQ(result, Text(c.stored) + u"clip.mp4");
  }
}

TEST_F(Naming, CounterTakesTheLowestFreeNumber) {
  files.AddFile(u"D:\\Out\\clip.dvd(pal).vob");
  // The counter goes between the base name and the whole suffix, before .dvd(pal).vob rather than
  // before .vob.
  EXPECT_EQ(Name(u"D:\\Clips\\clip.mov", 3, u"D:\\Out"), u"D:\\Out\\clip(1).dvd(pal).vob");
  files.AddFile(u"D:\\Out\\clip(1).dvd(pal).vob");
  EXPECT_EQ(Name(u"D:\\Clips\\clip.mov", 3, u"D:\\Out"), u"D:\\Out\\clip(2).dvd(pal).vob");

  fake::Files fresh;
  // Drops the files added above, so the mp4 checks start from an empty disk.
  files = fresh;
  files.AddFile(u"D:\\Out\\clip(1).mp4");
  EXPECT_EQ(Name(u"D:\\Clips\\clip.mov", 0, u"D:\\Out"), u"D:\\Out\\clip.mp4");  // plain name is free
  files.AddFile(u"D:\\Out\\clip.mp4");
  files.files.erase(u"D:\\Out\\clip(1).mp4");
  files.AddFile(u"D:\\Out\\clip(2).mp4");
  EXPECT_EQ(Name(u"D:\\Clips\\clip.mov", 0, u"D:\\Out"), u"D:\\Out\\clip(1).mp4");  // the gap is filled
}

TEST_F(Naming, AFolderUnderACandidateNameDoesNotTakeIt) {
  files.AddDir(u"D:\\Out\\clip.mp4");
  EXPECT_EQ(Name(u"D:\\Clips\\clip.mov", 0, u"D:\\Out"), u"D:\\Out\\clip.mp4");
}

TEST_F(Naming, GivesUpSilentlyAfterCounter100000) {
  Text last;
  files.fileExists = [&](const Text& path) {
    last = path;
    return true;
  };
  EXPECT_EQ(Name(u"D:\\Clips\\clip.mov", 0, u"D:\\Out"), u"");
  // The plain name plus counters 1 to 100000 make 100001 lookups.
  EXPECT_EQ(files.fileExistsCalls, 100001);
  EXPECT_EQ(last, u"D:\\Out\\clip(100000).mp4");
  EXPECT_TRUE(w.Application.messages.empty());

  // The very last candidate is still taken when free.
  files.fileExists = [](const Text& path) { return path != u"D:\\Out\\clip(100000).mp4"; };
  EXPECT_EQ(Name(u"D:\\Clips\\clip.mov", 0, u"D:\\Out"), u"D:\\Out\\clip(100000).mp4");
}

TEST_F(Naming, NoFormatShowsItsMessageAndLeavesTheFolderAlone) {
  // -1 is no selection, and 8 is one past the highest index that yields a name above.
  for (int index : {-1, 8}) {
    w.Application.messages.clear();
    EXPECT_EQ(Name(u"D:\\Clips\\clip.mov", index, u"  D:\\Out "), u"");
    // The blanks survive because the format is rejected before the folder is normalised.
    EXPECT_EQ(Job().FOutputDir(), u"  D:\\Out ");
    ASSERT_EQ(w.Application.messages.size(), 1u);
    EXPECT_EQ(w.Application.messages[0].text, u"Please select one output video format.");
    EXPECT_EQ(w.Application.messages[0].caption, u"Flickwright");
    EXPECT_FALSE(w.Application.messages[0].icon.has_value());
  }
}

class LinuxNaming : public JobTest {
 protected:
  LinuxNaming() : JobTest(kPosixPaths, u"/opt/flickwright/flickwright") {}
};

TEST_F(LinuxNaming, SameRulesWithSlashes) {
  const struct {
    const char16_t* source;
    int format;
    const char16_t* folder;
    const char16_t* stored;
    const char16_t* result;
  } cases[] = {
      {u"/home/u/clip.mov", 3, u"/srv/out", u"/srv/out/", u"/srv/out/clip.dvd(pal).vob"},
      {u"/home/u/my.movie.MOV", 0, u" /srv/out/ ", u"/srv/out/", u"/srv/out/my.movie.mp4"},
      {u"/home/u/a\\b:c.mov", 0, u"/", u"/", u"/a\\b:c.mp4"},  // '\' and ':' are ordinary letters
      {u"/home/u.d/clip", 1, u"/srv", u"/srv/", u"/srv/clip.divx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.source));
    w.SourceEdit.text = c.source;
    w.FormatRadioGroup.index = c.format;
    Job().FOutputDir() = c.folder;
    EXPECT_EQ(Job().MakeOutputFileName(), c.result);
    EXPECT_EQ(Job().FOutputDir(), c.stored);
  }
  // No folder is set here: /srv/ is still stored from the last table row, so reordering the rows
  // would break the next check.
  files.AddFile(u"/srv/clip.mp4");
  w.SourceEdit.text = u"/home/u/clip.mov";
  w.FormatRadioGroup.index = 0;
  EXPECT_EQ(Job().MakeOutputFileName(), u"/srv/clip(1).mp4");
  EXPECT_EQ(Job().FAppDir(), u"/opt/flickwright/");
}
