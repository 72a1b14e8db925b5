#pragma once
// The scene-description library's umbrella header: descriptions, object makers, expressions, streams,
// CSV tables, event receivers and the log, included as a user of the library would.

#include "ge.h"

#include "Csv.h"
#include "EventReceiver.h"
#include "Expression.h"
#include "Log.h"
#include "MemFile.h"
#include "ObjectCD.h"
#include "Stream.h"
#include "StringUtils.h"
#include "Substitution.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
