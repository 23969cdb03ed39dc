// The cloud-save worker: copies of the shared folder's saves kept in the
// relay's cloud for the signed-in account.
#pragma once
#include <string>
#include <vector>

struct CloudConflict {
  std::string key;
  std::string name;
  std::string local_time;
  std::string cloud_time;
  std::string local_hash;
  std::string cloud_hash;
  // 0 keeps this PC's copy, 1 the cloud's.
  void Choose(int choice) const;
};

void CloudStartWorker();
int CloudSavesSetting();  // 0 not chosen yet, 1 off, 2 on
void CloudSetEnabled(bool on);
void CloudRequestSync();
void CloudRequestSyncIfIdle();
void CloudHold();
void CloudRelease();
void CloudWaitIdle(int seconds);
bool CloudShowsBusy();
std::string CloudStatusText();
bool CloudHasProblem();
std::string CloudProjectStatusText();
std::string CloudPreviousAccount();
std::vector<CloudConflict> CloudConflicts();
