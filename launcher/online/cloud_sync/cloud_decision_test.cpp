/*
 * Tests the decision for one save key against a table of hash combinations, and the parser of the
 * cloud's list against good and bad answers. Each table row is copied into the facts the decision
 * takes, and its label is printed when the action differs. The list test reuses one list object
 * for its answers, so entries left over from an earlier parse would show.
 */
#include "launcher/online/cloud_sync/cloud_decision.h"

#include <gtest/gtest.h>

#include "launcher/online/cloud_sync/cloud_list.h"

namespace {

// One-letter hashes are enough, because the decision only compares them, joins them and checks
// whether they are empty.
struct Row {
  const char* what;
  const char* local;
  const char* cloud;
  const char* base;
  bool listed;
  bool profile;
  int64_t cloud_time;
  int64_t local_time;
  int choice;  // -1: none; 0/1 for the pair local+cloud; 2: a choice for another pair
  CloudAction action;
};

TEST(CloudDecision, EveryRowOfTheTable) {
  // The two rows with the local copy at its base and no cloud copy differ only in listed: with a
  // deletion mark the save is deleted here, without one it is uploaded.
  const Row rows[] = {
      {"1 both empty", "", "", "b", true, false, 0, 0, -1, CloudAction::Record},
      {"1 equal", "x", "x", "b", true, false, 0, 0, -1, CloudAction::Record},
      {"2 cloud is base", "l", "c", "c", true, false, 0, 0, -1, CloudAction::Upload},
      {"3 local is base", "l", "c", "l", true, false, 0, 0, -1, CloudAction::Download},
      {"4 profile without base", "l", "c", "", true, true, 0, 9, -1, CloudAction::Download},
      {"5 profile cloud newer", "l", "c", "b", true, true, 2000, 1000, -1, CloudAction::Download},
      {"5 profile equal times", "l", "c", "b", true, true, 1000, 1000, -1, CloudAction::Upload},
      {"5 profile local newer", "l", "c", "b", true, true, 1000, 2000, -1, CloudAction::Upload},
      {"6 chose this PC", "l", "c", "b", true, false, 0, 0, 0, CloudAction::Upload},
      {"6 chose the cloud", "l", "c", "b", true, false, 0, 0, 1, CloudAction::Download},
      {"7 older choice", "l", "c", "b", true, false, 0, 0, 2, CloudAction::Conflict},
      {"7 no choice", "l", "c", "", true, false, 0, 0, -1, CloudAction::Conflict},
      {"8 deletion mark", "l", "", "l", true, false, 0, 0, -1, CloudAction::DeleteHere},
      {"9 unlisted at base", "l", "", "l", false, false, 0, 0, -1, CloudAction::Upload},
      {"9 changed after deletion", "l", "", "b", true, false, 0, 0, -1, CloudAction::Upload},
      {"10 deleted here", "", "c", "c", true, false, 0, 0, -1, CloudAction::DeleteInCloud},
      {"11 no base", "", "c", "", true, false, 0, 0, -1, CloudAction::Download},
      {"11 base differs", "", "c", "b", true, false, 0, 0, -1, CloudAction::Download},
  };
  for (const Row& row : rows) {
    CloudKeyFacts facts;
    facts.local = row.local;
    facts.cloud = row.cloud;
    facts.base = row.base;
    facts.listed = row.listed;
    facts.profile_save = row.profile;
    facts.cloud_time = row.cloud_time;
    facts.local_time = row.local_time;
    // Declared outside the if because facts keeps a pointer to it, which must still be valid when
    // the decision is made.
    std::pair<std::string, int> choice;
    if (row.choice >= 0) {
      // For local "l" and cloud "c", 2 gives the pair "oldc", which doesn't match "lc", so the
      // answer is passed over and the conflict stays.
      choice = row.choice == 2 ? std::make_pair(std::string("old") + row.cloud, 0)
                               : std::make_pair(std::string(row.local) + row.cloud, row.choice);
      facts.choice = &choice;
    }
    EXPECT_EQ(DecideCloudAction(facts), row.action) << row.what;
  }
}

TEST(CloudList, LinesKeysAndBlanks) {
  const std::string hash(64, 'a');
  CloudList list;
  // Four lines give no entry: the time "x" isn't a number, "not a key" fails the key check,
  // "short" has no hash, and the blank line has no fields.
  ASSERT_TRUE(ParseCloudList("cloud 4\n"
                             "save " + hash + " 12 5000 5A55094E/00000001/my career\n"
                             "save - 0 7000 5A55094E/00000001/gone\n"
                             "save " + hash + " 12 x 5A55094E/00000001/bad-time\n"
                             "save " + hash + " 12 1 not a key\n"
                             "short\n"
                             "\n"
                             "save bbbb 3 6000 5A55094E/00000001/gone",
                             &list));
  // The key ending in "gone" comes twice but counts once. The size is checked before the lookups,
  // since operator[] would add a missing key.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list["5A55094E/00000001/my career"].hash, hash);
  EXPECT_EQ(list["5A55094E/00000001/my career"].time, 5000);
  EXPECT_EQ(list["5A55094E/00000001/gone"].hash, "bbbb");  // the later line
  EXPECT_EQ(list["5A55094E/00000001/gone"].time, 6000);

  // The six bytes of the header are enough by themselves, and the two entries from above must be
  // gone.
  ASSERT_TRUE(ParseCloudList("cloud ", &list));
  EXPECT_TRUE(list.empty());
  // "cloud" is one byte too short, "clouds" has a letter where the blank belongs, and a right
  // header on the second line doesn't count.
  for (const char* bad : {"", "cloud", "clouds 1\n", "Cloud 1\n", "<html>\ncloud 1\n"}) {
    EXPECT_FALSE(ParseCloudList(bad, &list)) << bad;
  }
}

}  // namespace
