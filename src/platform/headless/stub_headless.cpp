// Placeholder: to be replaced by the real implementation.
