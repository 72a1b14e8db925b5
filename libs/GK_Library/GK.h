#pragma once
// The scene-description library's umbrella header: descriptions, object makers, sprite objects, action
// groups and triggers, expressions, streams, CSV tables, event receivers, the log, the system layer
// (clock, mutex, allocator, sockets), images and decals, effects and particles, included as a user of
// the library would.

#include "ge.h"

#include "Action.h"
#include "ActionGroup.h"
#include "ActionKinds.h"
#include "Csv.h"
#include "DescriptionReader.h"
#include "Decal.h"
#include "Effect.h"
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
#include "ObjectLog.h"
#include "ObjectNameSpace.h"
#include "Particle.h"
#include "ParticleSystem.h"
#include "Sprite.h"
#include "Stream.h"
#include "StringUtils.h"
#include "Substitution.h"
#include "System.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "Texture.h"
#include "Trigger.h"
