// ThreadSanitizer builds: the HTTP server library is not instrumented, so the sanitizer cannot
// see its own synchronisation and would report (and, with halt_on_error, end the stand-in in the
// middle of a test). Reports that come from inside that library are suppressed; our roles' code
// stays checked.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libcpp-httplib.so\n"
         "race:libcpp-httplib.so\n";
}
