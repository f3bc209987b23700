// Replaced when the library frame lands.
namespace diz {
int libraryPlaceholder() { return 0; }
} // namespace diz
