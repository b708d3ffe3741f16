// The TorVen plug-in registers its classes from static initialisers when it is
// loaded from ./plugins.
namespace torven {}
