// The whole window-system layer as the program sees it.
#pragma once
#include "platform/types.h"
#include "platform/user.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/mmsystem.h"
#include "platform/commdlg.h"
#include "platform/crt.h"
