// The whole window-system layer as the program sees it: the platform's API and
// the program's extensions to it.
#pragma once
#include "platform/types.h"
#include "platform/user.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/mmsystem.h"
#include "platform/commdlg.h"
#include "platform/crt.h"
#include "platform/extensions.h"
