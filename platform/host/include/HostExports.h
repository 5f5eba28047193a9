#pragma once
// Signatures of the host executable's exported client and file-system
// functions, shared by the host and the binding in the plug-ins. Texts the
// host answers are written into the caller's buffer, never beyond its size.
#include "HostClient.h"

// The record a text file is assigned with through the host's file system:
// the host resolves the name to the file the caller then reads.
struct TVfsTextFile {
  char Name[4096];
};

extern "C" {
using TClientAPI_GetClientInterface = void (*)(IClient** out);
using TClientAPI_GetBool = int32_t (*)();
using TClientAPI_SetBool = void (*)(int32_t value);
using TClientAPI_RemoveSynchronize = void (*)(IInterface* object);
using TClientAPI_ForceFileNameExtension = void (*)(const char* fileName, const char* extension, char* buffer,
                                                   int32_t size);
using TClientAPI_GetInterface = void (*)(IInterface** out);
using TClientAPI_UpdateFont = int32_t (*)(void* logFont);
using TClientAPI_SetErrorInfo = void (*)(const char16_t* source, const char16_t* description, void* object);
using TClientAPI_ClearErrorInfo = void (*)(int32_t a, int32_t b, int32_t c);
using TClientAPI_HandleException = void (*)(void* exception);
using TClientAPI_Cursor = void (*)();
using TClientAPI_PathText = void (*)(const char* path, char* buffer, int32_t size);

using TVFSAPI_Assign = void (*)(TVfsTextFile* file, const char* fileName);
using TVFSAPI_DeleteFile = int32_t (*)(const char* fileName, int32_t flag);
using TVFSAPI_PathText = void (*)(const char* path, char* buffer, int32_t size);
using TVFSAPI_PathPairText = void (*)(const char* base, const char* path, char* buffer, int32_t size);
using TVFSAPI_FileExists = int32_t (*)(const char* fileName);
}
