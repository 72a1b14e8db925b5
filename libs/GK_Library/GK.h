#pragma once
// The scene-description library's umbrella header: descriptions, object makers, expressions, streams,
// CSV tables, event receivers, the log, the system layer (clock, mutex, allocator, sockets), images
// and decals, included as a user of the library would.

#include "ge.h"

#include "Csv.h"
#include "Decal.h"
#include "EventReceiver.h"
#include "Expression.h"
#include "FunctionPerformance.h"
#include "Group.h"
#include "Image.h"
#include "Log.h"
#include "MemFile.h"
#include "Network.h"
#include "Object.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "ObjectNameSpace.h"
#include "Stream.h"
#include "StringUtils.h"
#include "Substitution.h"
#include "System.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "TMDWriter.h"
#include "Texture.h"
