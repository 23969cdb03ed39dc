/*
 * Walks the shared count through 0, 1, 2, 1 and 0, checking the wait along the way.
 */
#include "services/fs/transfers_in_progress.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

namespace {

TEST(TransfersInProgress, WaitEndsWhenTheLastTransferEndsOrTimesOut) {
  EXPECT_TRUE(WaitForFileTransfers(0));
  BeginFileTransfer();
  {
    FileTransferScope second;
    EXPECT_EQ(FileTransfersInProgress(), 2u);
  }
  EXPECT_EQ(FileTransfersInProgress(), 1u);
  // The first transfer is still open, so this wait must run out.
  EXPECT_FALSE(WaitForFileTransfers(30));
  std::thread finisher([] {
    Sleep(50);
    EndFileTransfer();
  });
  EXPECT_TRUE(WaitForFileTransfers(30000));
  finisher.join();
  EXPECT_EQ(FileTransfersInProgress(), 0u);
}

}  // namespace
