#pragma once
// The process-wide host client and server-module references, the workspace
// lookup, host processes run by name, and small queries built on the client.
#include <string>
#include "HostClient.h"
#include "HostWorkspace.h"
#include "SysUtils.h"

// A failure code from the host, raised as an error in the caller.
class EHostError : public Exception {
public:
  EHostError(HRESULT code, const std::string& what) : Exception(what), Code(code) {}
  HRESULT Code;
};
// Raises EHostError for a failure code.
void CheckHost(HRESULT code, const char* operation);

TIntf<IClient> GetClient();
void SetClient(IClient* client);
TIntf<IServerModule> GetServerModule();
// Not counted: the module sets itself at creation and clears it when it goes.
void SetServerModule(IServerModule* module);
// Clears the holder when it holds that module (without touching its count).
void ClearServerModule(IServerModule* module);

// Library start-up: binds the tables and takes the host's client when it
// offers one. Idempotent; deliverables call it from their load hook.
void InitClientLibrary();
// Library unload: releases the held references and clears the tables.
void FinalizeClientLibrary();

// Start-up step (part of InitClientLibrary, and run by whatever needs it
// earlier): the host's preference for the control library's own XP look,
// read from the host once. It stays false without the host's export and in
// a process whose executable is this module itself.
void InitHostModuleFlag();
bool HostUseLuna();
void SetHostUseLuna(bool on);

// Looks the workspace manager up by handle only (never loads it).
HRESULT GetWorkspaceInterface(TIntf<IWorkspace>& workspace);
TIntf<IServerView> GetCurrentView();
THostWindow GetMainWindowHandle();
TIntf<IInterface> OpenObjectByName(const std::string& name);
// Runs "Server:Process" through the client's process launcher; the answers
// come back in the buffer. Nothing without a client.
void RunClientProcess(const std::string& process, char* parameters, int32_t size, IServerView* view = nullptr);
std::string GetDocumentKindOf(const std::string& fileName);
bool IsIntLibraryFile(const std::string& fileName);
bool IsDatabaseLibraryFile(const std::string& fileName);
bool IsDesignLibFile(const std::string& fileName);
bool IsLibraryFile(const std::string& fileName);
// 0 empty, 3 starts with a drive, else 1 when the kind is "UNKNOWN...", 2 otherwise.
uint8_t ClassifyModelLocation(const std::string& location);
// The integrated-library server's managers, when that server is loaded.
TIntf<IInterface> GetLibraryManager();
TIntf<IInterface> GetModelTypeManager();
