// A call into a library that dereferences a null pointer on an input we have
// no way to check beforehand, run so that the fault ends only that call.
#pragma once

namespace shell {

// Runs `call(data)` on this thread and returns true when it returns. A read
// or write through a null pointer inside it (a fault in the first page of
// memory, on this thread) ends the call there and returns false instead of
// ending the process. The call's frames are abandoned without unwinding, so
// what they held is leaked: `call` must hold nothing that needs a destructor,
// and must not be interrupted while it holds a lock. Any other fault, and a
// fault on another thread meanwhile, goes to the handler that was installed
// before (by default: the process dies as it would have). One guarded call
// at a time in the process (the bridge makes them on the main thread).
bool run_catching_null_access(void (*call)(void* data), void* data);

}  // namespace shell
