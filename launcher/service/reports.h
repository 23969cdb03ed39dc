// Problem reports: the pending folder of the data folder and the sender.
#pragma once
#include <string>

// crash_reports setting: -1 ask, 0 no, 1 yes.
void StartReportSender(int crash_reports);
void SetAutoSendReports(int crash_reports);
void WakeReportSender();
int CountPendingReports();
// 1 the relay answered the last probe, 0 it didn't, -1 no probe has ended yet.
int RelayReachable();
