#pragma once
// The engine's umbrella header: everything a game or a tool needs, included as a user of the engine
// would. Area headers can still be included one by one.

// base
#include "base/GEObject.h"
#include "base/GEAutoreleasePool.h"
#include "base/geArray.h"
#include "base/GEArray.h"
#include "base/GEDictionary.h"
#include "base/GESet.h"
#include "base/GEInteger.h"
#include "base/GEString.h"
#include "base/GEGeometry.h"
#include "base/GENotificationCenter.h"
#include "base/ZipUtils.h"
#include "base/base64.h"

// platform
#include "platform/GELog.h"
#include "platform/GEFileUtils.h"
#include "platform/GEPropertyList.h"
#include "platform/GEUserDefault.h"
