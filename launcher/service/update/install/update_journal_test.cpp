// The install and undo journal's text.
#include <gtest/gtest.h>

#include "launcher/service/update/install/update_journal.h"

namespace {

TEST(UpdateJournal, RoundTripAndIncompleteText) {
  // The second entry has a blank in its name and one-character markers instead of digests, so the
  // split of a file line is tried on both forms.
  const UpdateJournal journal{"undo", "0.8.0", "0.7.7", "0.7.7",
                              {{"launcher.exe", std::string(64, 'a'), std::string(64, 'b')},
                               {"new file.dat", "-", "?"}}};
  const std::string text = FormatUpdateJournal(journal);
  UpdateJournal read;
  ASSERT_TRUE(ParseUpdateJournal(text, &read));
  EXPECT_EQ(read.operation, "undo");
  EXPECT_EQ(read.from_version, "0.8.0");
  EXPECT_EQ(read.to_version, "0.7.7");
  EXPECT_EQ(read.backup_folder, "0.7.7");
  ASSERT_EQ(read.files.size(), 2u);
  EXPECT_EQ(read.files[1].name, "new file.dat");
  EXPECT_EQ(read.files[1].before, "-");
  EXPECT_EQ(read.files[1].after, "?");
  EXPECT_EQ(read.files[0].after, std::string(64, 'b'));

  // "end\n" is four characters: cutting four drops the last line but keeps the line end before it,
  // so only the lacking "end" can cause the refusal. Cutting one leaves "end" in the text but
  // unterminated. In "file -" the value holds no blank at all, so the split already fails at its
  // first search.
  const std::string broken[] = {
      text.substr(0, text.size() - 4),            // no "end"
      text.substr(0, text.size() - 1),            // no last line end
      "operation remove\nend\n",                  // no such operation
      "operation install\nfile -\nend\n",         // a file line without a name
      "operation install\nsomething else\nend\n",
  };
  for (const std::string& t : broken) {
    UpdateJournal untouched;
    EXPECT_FALSE(ParseUpdateJournal(t, &untouched)) << t;
  }
}

}  // namespace
