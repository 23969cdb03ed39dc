/*
 * An empty heap report: the periodic call in CountFrame links and does nothing.
 */
#include "gpu/video/guest_heap_report.h"

void ReportGuestHeaps(const char*) {}
