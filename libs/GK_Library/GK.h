#pragma once
// The scene-description library's umbrella header: descriptions, object makers, expressions, streams,
// CSV tables, event receivers and the log, included as a user of the library would.

#include "ge.h"

#include "Csv.h"
#include "EventReceiver.h"
#include "Expression.h"
#include "Group.h"
#include "Log.h"
#include "MemFile.h"
#include "Object.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "ObjectNameSpace.h"
#include "Stream.h"
#include "StringUtils.h"
#include "Substitution.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
