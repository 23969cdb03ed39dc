/*
 * Picks the action for one save key by comparing the local, cloud and base hashes in a fixed
 * order. It changes nothing itself, and each test relies on the returns above it.
 */
#include "launcher/online/cloud_sync/cloud_decision.h"

CloudAction DecideCloudAction(const CloudKeyFacts& f) {
  // Two absent copies are equal too; recording the empty hash then drops the base.
  if (f.local == f.cloud) return CloudAction::Record;
  if (!f.local.empty() && !f.cloud.empty()) {
    if (f.cloud == f.base) return CloudAction::Upload;
    if (f.local == f.base) return CloudAction::Download;
    // Profile saves change on every start: the newer side wins instead of a
    // question at each start.
    if (f.profile_save && f.base.empty()) return CloudAction::Download;
    if (f.profile_save) return f.cloud_time > f.local_time ? CloudAction::Download : CloudAction::Upload;
    // An answer holds only for the pair of hashes it was given for, so a change on either side
    // asks again.
    if (f.choice && f.choice->first == f.local + f.cloud) {
      return f.choice->second == 1 ? CloudAction::Download : CloudAction::Upload;
    }
    return CloudAction::Conflict;
  }
  if (!f.local.empty()) {
    // Without a deletion mark in the list, a missing cloud copy is uploaded again rather than
    // deleted here.
    return f.local == f.base && f.listed ? CloudAction::DeleteHere : CloudAction::Upload;
  }
  return !f.base.empty() && f.cloud == f.base ? CloudAction::DeleteInCloud : CloudAction::Download;
}
