// The IDs of the conversion dialog's controls, for the code and for the Windows resource
// compiler, which reads plain macros alone.
#ifndef VANTREL_APP_CONTROL_IDS_H
#define VANTREL_APP_CONTROL_IDS_H

#define IDC_STATIC -1
#define IDC_OPEN 1002
#define IDC_PROCESS 1003
#define IDC_EXPORT 1004
#define IDC_ITEM_CATALOGUE 1009
#define IDC_OUTPUT_LIST 1010
#define IDC_TRACKER_LIST 1015
#define IDC_EXIT 1017
#define IDC_TRACKER_GROUP 1020
#define IDC_OUTPUT_GROUP 1021
#define IDC_FRAME_RATE 1023
#define IDC_SENSORS 1024
#define IDC_FRAMES 1025
#define IDC_EVENTS 1026
#define IDC_RADIANS 1027
#define IDC_METRIC 1029
#define IDC_ADD 1030
#define IDC_REMOVE 1031
#define IDC_PROMPT 1032

#endif
