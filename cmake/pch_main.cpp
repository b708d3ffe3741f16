// Anchor for the precompiled header of executables.
int main() { return 0; }
