// The two console handles the toolkit shares, fetched once before main.
#pragma once

#include "../platform/console_api.h"

extern const HANDLE hStdout;
extern const HANDLE hStdin;
