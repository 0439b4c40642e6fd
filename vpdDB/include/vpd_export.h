// What the library exports: it is built with hidden visibility, and only what
// clients use is marked, so that nothing else becomes part of its ABI.
#ifndef VPD_EXPORT_H
#define VPD_EXPORT_H

#define VPD_EXPORT __attribute__((visibility("default")))
// A private member of an exported class, which no client can call: kept out of the ABI.
#define VPD_PRIVATE __attribute__((visibility("hidden")))

#endif
