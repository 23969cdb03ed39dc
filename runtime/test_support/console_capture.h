// Tests: captures the console copy of the log lines written during its life
// (the one log-capture helper, tests/support/log_capture.h, under the name
// these tests use).
#pragma once
#include "tests/support/log_capture.h"

using ConsoleCapture = testkit::LogCapture;
