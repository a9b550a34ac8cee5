/* Resource ids and texts of the module: the one source for the .rc file
   (windres runs the C preprocessor over it) and for the string table of the
   native build. Only macros outside the RC_INVOKED guard. */
#pragma once

/* Pairs each string resource id with its text as two macros, IDS_x and TEXT_x, so both builds take
   their strings from one definition and cannot drift apart. Ids fall in bands by use: the module's
   kind and name, the object's details, properties, actions, action parameters and expressions. A
   new string needs both macros and an X line in TORNELLO_STRING_TABLE, or the native string table
   lacks it. */
#define IDS_KIND 1
#define TEXT_KIND "MF2"
#define IDS_NAME_SHORT 2
#define TEXT_NAME_SHORT "Tornello Extension"

/* Object details sit at 128 to 132, one apart, and each appears in the string table below. */
#define IDS_OBJ_NAME 128
#define TEXT_OBJ_NAME "Tornello Extension"
#define IDS_OBJ_AUTHOR 129
#define TEXT_OBJ_AUTHOR "Quendrik"
#define IDS_OBJ_COPYRIGHT 130
#define TEXT_OBJ_COPYRIGHT "Copyright (C) 2026 Quendrik"
#define IDS_OBJ_COMMENT 131
#define TEXT_OBJ_COMMENT "Build[20260906]"
#define IDS_OBJ_HTTP 132
#define TEXT_OBJ_HTTP "https://quendrik.example/tornello"

#define IDS_PROP_GLOBAL 400
#define TEXT_PROP_GLOBAL "Global (Frame)"

/* Action ids run from 5000 to 5003 in action-code order, and the IDMN_ACT_ menu ids below add
   20000 to each, so oggPreLoad, code 2, is 5002 here and 25002 as a menu command. */
#define IDS_ACT_PLAY 5000
#define TEXT_ACT_PLAY "PlayTornello: %0 -> %1 : cn=%2 lp=%3"
#define IDS_ACT_OGG_LOOP_TAG 5001
#define TEXT_ACT_OGG_LOOP_TAG "oggLoopTag: %0 : cn=%1 lp=%2"
#define IDS_ACT_OGG_PRELOAD 5002
#define TEXT_ACT_OGG_PRELOAD "oggPreLoad: %0"
#define IDS_ACT_PRELOAD 5003
#define TEXT_ACT_PRELOAD "TornelloPreLoad: %0 -> %1"

/* Parameter ids continue from 5501 across all actions in action order: PlayTornello takes four,
   oggLoopTag three, oggPreLoad one and TornelloPreLoad two, ten in all, ending at 5510. */
#define IDS_PARAM_PLAY_INTRO 5501
#define TEXT_PARAM_PLAY_INTRO "intro"
#define IDS_PARAM_PLAY_LOOP 5502
#define TEXT_PARAM_PLAY_LOOP "loop"
#define IDS_PARAM_PLAY_CHANNEL 5503
#define TEXT_PARAM_PLAY_CHANNEL "channel number"
#define IDS_PARAM_PLAY_LOOPS 5504
#define TEXT_PARAM_PLAY_LOOPS "loop count"
#define IDS_PARAM_OGG_LOOP_TAG_SOURCE 5505
#define TEXT_PARAM_OGG_LOOP_TAG_SOURCE "ogg resource"
#define IDS_PARAM_OGG_LOOP_TAG_CHANNEL 5506
#define TEXT_PARAM_OGG_LOOP_TAG_CHANNEL "channel number"
#define IDS_PARAM_OGG_LOOP_TAG_LOOPS 5507
#define TEXT_PARAM_OGG_LOOP_TAG_LOOPS "loop count"
#define IDS_PARAM_OGG_PRELOAD_SOURCE 5508
#define TEXT_PARAM_OGG_PRELOAD_SOURCE "ogg resource"
#define IDS_PARAM_PRELOAD_INTRO 5509
#define TEXT_PARAM_PRELOAD_INTRO "intro"
#define IDS_PARAM_PRELOAD_LOOP 5510
#define TEXT_PARAM_PRELOAD_LOOP "loop"

/* The only expression, code 0, whose menu command id is 27000. */
#define IDS_EXP_GENERATING_STATUS 7000
#define TEXT_EXP_GENERATING_STATUS "getGeneratingStatus("

/* Menus and their command ids: 25000 + action code, 27000 + expression code. */
#define IDM_ACTIONS 20000
#define IDM_EXPRESSIONS 20002
#define IDMN_ACT_PLAY 25000
#define IDMN_ACT_OGG_LOOP_TAG 25001
#define IDMN_ACT_OGG_PRELOAD 25002
#define IDMN_ACT_PRELOAD 25003
#define IDMN_EXP_GENERATING_STATUS 27000
/* Menu texts have no IDS id and are left out of TORNELLO_STRING_TABLE. */
#define TEXT_MENU_PLAY "PlayTornello"
#define TEXT_MENU_OGG_LOOP_TAG "oggLoopTag"
#define TEXT_MENU_OGG_PRELOAD "oggPreLoad"
#define TEXT_MENU_PRELOAD "TornelloPreLoad"
#define TEXT_MENU_GENERATING_STATUS "getGeneratingStatus"

/* IDB_ICON reuses 400, the number of IDS_PROP_GLOBAL; resource ids are kept per resource type, so
   a bitmap and a string may share one. */
#define IDB_ICON 400
#define IDB_EDITOR_ICON 401
#define IDR_IDENTIFIER 200

/* Every string of the string table, as X(id, text), for the native build. */
#define TORNELLO_STRING_TABLE(X)                                       \
    X(IDS_KIND, TEXT_KIND)                                             \
    X(IDS_NAME_SHORT, TEXT_NAME_SHORT)                                 \
    X(IDS_OBJ_NAME, TEXT_OBJ_NAME)                                     \
    X(IDS_OBJ_AUTHOR, TEXT_OBJ_AUTHOR)                                 \
    X(IDS_OBJ_COPYRIGHT, TEXT_OBJ_COPYRIGHT)                           \
    X(IDS_OBJ_COMMENT, TEXT_OBJ_COMMENT)                               \
    X(IDS_OBJ_HTTP, TEXT_OBJ_HTTP)                                     \
    X(IDS_PROP_GLOBAL, TEXT_PROP_GLOBAL)                               \
    X(IDS_ACT_PLAY, TEXT_ACT_PLAY)                                     \
    X(IDS_ACT_OGG_LOOP_TAG, TEXT_ACT_OGG_LOOP_TAG)                     \
    X(IDS_ACT_OGG_PRELOAD, TEXT_ACT_OGG_PRELOAD)                       \
    X(IDS_ACT_PRELOAD, TEXT_ACT_PRELOAD)                               \
    X(IDS_PARAM_PLAY_INTRO, TEXT_PARAM_PLAY_INTRO)                     \
    X(IDS_PARAM_PLAY_LOOP, TEXT_PARAM_PLAY_LOOP)                       \
    X(IDS_PARAM_PLAY_CHANNEL, TEXT_PARAM_PLAY_CHANNEL)                 \
    X(IDS_PARAM_PLAY_LOOPS, TEXT_PARAM_PLAY_LOOPS)                     \
    X(IDS_PARAM_OGG_LOOP_TAG_SOURCE, TEXT_PARAM_OGG_LOOP_TAG_SOURCE)   \
    X(IDS_PARAM_OGG_LOOP_TAG_CHANNEL, TEXT_PARAM_OGG_LOOP_TAG_CHANNEL) \
    X(IDS_PARAM_OGG_LOOP_TAG_LOOPS, TEXT_PARAM_OGG_LOOP_TAG_LOOPS)     \
    X(IDS_PARAM_OGG_PRELOAD_SOURCE, TEXT_PARAM_OGG_PRELOAD_SOURCE)     \
    X(IDS_PARAM_PRELOAD_INTRO, TEXT_PARAM_PRELOAD_INTRO)               \
    X(IDS_PARAM_PRELOAD_LOOP, TEXT_PARAM_PRELOAD_LOOP)                 \
    X(IDS_EXP_GENERATING_STATUS, TEXT_EXP_GENERATING_STATUS)
