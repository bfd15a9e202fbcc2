// The real file system behind the job's file interface.
#include "transcoder/files.h"

#include <gtest/gtest.h>

#include "process_support.h"

using namespace proctest;

namespace {

// GoogleTest builds this fixture anew for each test, so no test sees the file system object or
// folder object of another.
class FilesTest : public ::testing::Test {
 protected:
  std::unique_ptr<transcoder::TFileSystem> files = transcoder::MakeNativeFileSystem();
  TempFolder folder;
};

TEST_F(FilesTest, FilesAndFoldersAreToldApart) {
  // The umlaut takes a name beyond ASCII through the conversion to UTF-16 and back to the real
  // file.
  const fs::path file = folder / "clip ä.mov";
  WriteFile(file, "abc");
  EXPECT_TRUE(files->FileExists(U16(file)));
  EXPECT_FALSE(files->DirectoryExists(U16(file)));
  EXPECT_TRUE(files->DirectoryExists(U16(folder.Path())));
  EXPECT_FALSE(files->FileExists(U16(folder.Path())));
  EXPECT_FALSE(files->FileExists(U16(folder / "missing.mov")));
  EXPECT_FALSE(files->DirectoryExists(U16(folder / "missing")));
  // An empty path must give a plain false from both questions, not an exception.
  EXPECT_FALSE(files->FileExists(u""));
  EXPECT_FALSE(files->DirectoryExists(u""));
}

TEST_F(FilesTest, FileSizeOfMeasuresOrRaises) {
  const fs::path empty = folder / "empty.mp4";
  const fs::path full = folder / "full ö.mp4";
  // An existing empty file measures 0, while a missing one throws, so a caller can tell the two
  // apart.
  WriteFile(empty, "");
  WriteFile(full, std::string(70000, 'x'));
  EXPECT_EQ(files->FileSizeOf(U16(empty)), 0u);
  EXPECT_EQ(files->FileSizeOf(U16(full)), 70000u);
  EXPECT_THROW(files->FileSizeOf(U16(folder / "missing.mp4")), transcoder::EInOutError);
}

// Someone may still be writing the file: it is measured all the same.
TEST_F(FilesTest, FileSizeOfSharesTheFileWithAWriter) {
  const fs::path file = folder / "growing.mp4";
  std::ofstream writer(file, std::ios::binary);
  writer << std::string(1000, 'x');
  // Without the flush the bytes could still sit in the stream's buffer, and the size on disk would
  // fall short of 1000. The writer stays open while the file is measured.
  writer.flush();
  EXPECT_EQ(files->FileSizeOf(U16(file)), 1000u);
}

TEST_F(FilesTest, DeleteFileRemovesOnlyThatFile) {
  const fs::path file = folder / "out.mp4";
  const fs::path other = folder / "other.mp4";
  // One file is empty and the other is not, so the check below shows that the neighbour survives
  // with its content in place.
  WriteFile(file, "");
  WriteFile(other, "x");
  files->DeleteFile(U16(file));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(fs::exists(other));
  files->DeleteFile(U16(file));           // already gone: nothing happens
  files->DeleteFile(U16(folder.Path()));  // a folder is not deleted
  EXPECT_TRUE(fs::exists(folder.Path()));
}

TEST_F(FilesTest, ReadBlockReadsExactlyTheBlockOrNothing) {
  const fs::path file = folder / "tool.bin";
  std::string bytes;
  // Each byte equals its own offset, so a block read from the wrong place shows at once: offset 10
  // with length 8 must give 10 to 17.
  for (int i = 0; i < 64; ++i) bytes += static_cast<char>(i);
  WriteFile(file, bytes);
  const auto block = files->ReadBlock(U16(file), 10, 8);
  ASSERT_TRUE(block);
  EXPECT_EQ(*block, (std::vector<uint8_t>{10, 11, 12, 13, 14, 15, 16, 17}));
  // 56 + 8 is 64, exactly the file's size, so this is the last offset at which a block of 8 fits.
  EXPECT_TRUE(files->ReadBlock(U16(file), 56, 8));     // ends with the file
  EXPECT_FALSE(files->ReadBlock(U16(file), 57, 8));    // one byte short
  EXPECT_FALSE(files->ReadBlock(U16(file), 1000, 8));  // beyond the end
  EXPECT_FALSE(files->ReadBlock(U16(folder / "missing"), 0, 8));
  EXPECT_EQ(ReadFile(file), bytes);  // read-only: untouched
}

// Another program holds the file open and lets nobody else in.
TEST_F(FilesTest, FileHeldWithoutSharingCanNeitherBeReadNorMeasured) {
  const fs::path file = folder / "locked.bin";
  WriteFile(file, std::string(64, 'x'));
  const auto hold = HoldExclusively(file);
  // A null hold means the platform cannot lock others out, as on POSIX; the test is then skipped,
  // since the reads below would succeed.
  if (!hold) GTEST_SKIP() << "this platform has no opening that shuts others out";
  // The hold bars opening the file, not seeing it: it still exists, yet reading gives no block and
  // measuring throws.
  EXPECT_TRUE(files->FileExists(U16(file)));
  EXPECT_FALSE(files->ReadBlock(U16(file), 0, 8));
  EXPECT_THROW(files->FileSizeOf(U16(file)), transcoder::EInOutError);
}

}  // namespace
