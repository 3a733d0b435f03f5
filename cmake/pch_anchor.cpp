// Compiled only to make the precompiled headers of its target.
