// A test plug-in with nothing process-wide in it (no singleton, no unique
// symbol), so only the manager decides whether its code stays mapped.
extern "C" int bareAnswer() { return 42; }
