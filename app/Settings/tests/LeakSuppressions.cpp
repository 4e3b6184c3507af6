// The settings tests keep their secrets in a Secret Service: libsecret and GIO keep a few small
// allocations of their D-Bus proxies for the life of the process; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libsecret-1.so\nleak:libgio-2.0.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n";
}
