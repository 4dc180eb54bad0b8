// The IDs of the program's resources, read by the resource compiler and by the code that loads
// them: plain macros, which is all that the resource compiler understands.
#ifndef VANTREL_APP_WIN32_RESOURCE_IDS_H
#define VANTREL_APP_WIN32_RESOURCE_IDS_H

#define IDD_VANTREL_DIALOG 102
#define IDI_VANTREL 128

#endif
