// A library that loads but has no translator export.
extern "C" int TranslateSomethingElse(int value) { return value; }
