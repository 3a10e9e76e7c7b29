// Placeholder source: the shared library takes all its code from its core archive.
