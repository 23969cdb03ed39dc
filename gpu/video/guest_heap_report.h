// What the present asks of the game modifications: a report of the guest
// heaps every 30 seconds. Until the modifications provide it, a stand-in
// that reports nothing.
#pragma once

void ReportGuestHeaps(const char* why);
