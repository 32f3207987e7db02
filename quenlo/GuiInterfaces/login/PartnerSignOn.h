// The partner sign-on libraries and their callbacks. "qothLogin.dll" shows
// the partner's own login window and hands back a ticket; "QothLoginLite.dll"
// signs on with the value of the command-line option "g". Both are taken only
// from the program's folder, by full path. Their callbacks may run on the
// partner's thread: they only post notifications to the client itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kyvwin.h"

// The partner ticket: the credential (raw bytes or NUL-terminated text) at
// 0, the account name (NUL-terminated when shorter) at 100.
constexpr size_t kPartnerTicketSize = 122;
constexpr size_t kPartnerCredentialSize = 100;
constexpr size_t kPartnerAccountOffset = 100;
constexpr size_t kPartnerAccountSize = 22;
// The light sign-on's request block holds a text of at most 199 bytes.
constexpr size_t kLightSignOnBlockSize = 200;

// The folder of the program, where the partner libraries must sit.
const char* GetPartnerLibraryFolder();

// Loads "qothLogin.dll" from the folder (null: the program's) and fills the
// interface table (g_pQothLoginInterfaceTable) through GetInterfaces; true
// when the table is usable. Once loaded, later calls succeed at once. A
// missing library or entry point shows a message box over the window and
// fails.
bool LoadQothLoginLibrary(HWND window, const char* folder = nullptr);
// Shutdown, then frees the table and the library.
void UnloadQothLoginLibrary();
bool IsQothLoginLibraryLoaded();

// Starts the light sign-on with the value: "QothLoginLite.dll" (from the
// folder, null: the program's; kept loaded) is given the request block and
// TavuLoginCallBack. False when the library or its "loginAction" is missing.
bool StartLightSignOn(const char* value, const char* folder = nullptr);
// Frees the light sign-on's library when it was loaded (module unload).
void UnloadLightSignOn();

// The partner library's answer: a non-zero length posts the ticket, 0 the
// failure.
void LoginCallBack(const void* data, uint32_t length);
// The light sign-on's answer: code 0 posts the ticket (length 0), 1 to 5 the
// failure with the code; other codes nothing.
void TavuLoginCallBack(const void* data, uint32_t code);
// Builds the ticket from the partner's data (see the layout above) and
// posts it with the length; the local copy is wiped after sending.
void PostPartnerTicket(const void* data, uint32_t length);
// The ticket as PostPartnerTicket builds it.
void BuildPartnerTicket(const void* data, uint32_t length, uint8_t (&ticket)[kPartnerTicketSize]);

// Overwrites a block that held a secret.
void WipeSecret(void* data, size_t length);
