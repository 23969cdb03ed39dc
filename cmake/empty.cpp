// Keeps an object library valid before any folder adds sources to it.
