// What the present asks of the game modifications: a report of the guest
// heaps every 30 seconds. Each host program defines it: game A's with its
// modifications (mods/), game B's empty (hosts/dravik12).
#pragma once

void ReportGuestHeaps(const char* why);
