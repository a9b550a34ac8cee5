// The calling conventions at the host boundary, chosen once for the module,
// the stand-in host runtime library and the test host. On 64-bit Linux
// (the native build) they all collapse to the platform's one convention.
#pragma once

#if defined(_WIN32) && defined(__i386__)
// Exports and handlers: the host counts 32-bit arguments per entry point, so
// the callee pops them (stdcall), with undecorated names from the .def file.
#define TORNELLO_EXPORT_CC __attribute__((stdcall))
// Callbacks of the run header and host function table follow the exports.
#define TORNELLO_CALLBACK_CC __attribute__((stdcall))
// Ordinals that take the sample-bank context first are plain stdcall
// functions of the runtime library.
#define TORNELLO_ORDINAL_CC __attribute__((stdcall))
// Ordinals that are methods of a host object (sound player, memory stream,
// decoder) take that object as `this` in ECX.
#define TORNELLO_METHOD_CC __attribute__((thiscall))
#else
#define TORNELLO_EXPORT_CC
#define TORNELLO_CALLBACK_CC
#define TORNELLO_ORDINAL_CC
#define TORNELLO_METHOD_CC
#endif
