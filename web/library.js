// JavaScript the engine's build pulls into miravel.js: the runtime functions
// SDL's audio calls from the page, which SDL's own build would bring along.
mergeInto(LibraryManager.library, {
  miravel_sdl_audio__deps: ["$autoResumeAudioContext", "$dynCall"],
  miravel_sdl_audio: function () {},
});
