// A shared library that is not a module: it exports neither entry functions nor a resource class.
extern "C" __attribute__((visibility("default"))) int PlainLibraryAnswer() { return 42; }
