#include "job_fixture.h"

class ToolCheck : public JobTest {};

TEST_F(ToolCheck, MissingFileIsNotOpened) {
  EXPECT_FALSE(Job().ToolIsValid());
  EXPECT_TRUE(files.opened.empty());
}

TEST_F(ToolCheck, BlockMustBeWholeAndTheFourBytesMatch) {
  const Text tool = u"C:\\App\\Flickwright.dll";
  std::vector<uint8_t> exact = GoodToolBytes();
  exact.resize(12);  // ends exactly with the block
  files.AddFile(tool, exact);
  EXPECT_TRUE(Job().ToolIsValid());

  std::vector<uint8_t> shortFile = exact;
  shortFile.resize(11);  // one byte short of the block
  files.AddFile(tool, shortFile);
  EXPECT_FALSE(Job().ToolIsValid());

  // Bytes outside the four positions, inside the block or elsewhere, never matter.
  std::vector<uint8_t> noisy = GoodToolBytes();
  for (size_t i = 0; i < noisy.size(); ++i) {
    if (i != 4 && i != 6 && i != 9 && i != 11) noisy[i] = static_cast<uint8_t>(0xA0 + i);
  }
  files.AddFile(tool, noisy);
  EXPECT_TRUE(Job().ToolIsValid());

  for (size_t at : {4u, 6u, 9u, 11u}) {
    std::vector<uint8_t> wrong = GoodToolBytes();
    wrong[at] ^= 0xFF;
    files.AddFile(tool, wrong);
    EXPECT_FALSE(Job().ToolIsValid()) << at;
  }

  files.AddFile(tool, GoodToolBytes());
  files.unreadable.insert(tool);  // held open by someone who forbids reading
  EXPECT_FALSE(Job().ToolIsValid());
}
