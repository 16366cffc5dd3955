// Comes first in every unit of the game and the simulator (through their precompiled header, or
// -include): each name below is declared by one family of platform headers, so including such a
// header there stops the compile at that declaration with "attempt to use poisoned ...". Game code
// reaches physics, storage, sound and drawing only through the engine. The include check
// (tools/checks/includes.py, a test) names the rule and the file in plain words.
#pragma once

// SQLite (sqlite3.h, sqlite3ext.h)
#pragma GCC poison sqlite3_open
// Bullet (btBulletDynamicsCommon.h, LinearMath/..., also reached as <bullet/...>)
#pragma GCC poison btScalar btVector3
// OpenAL (AL/al.h, AL/alc.h, AL/alext.h)
#pragma GCC poison alGenSources alcOpenDevice
// OpenGL, OpenGL ES, EGL and their platform header (GL/, GLES2/, GLES3/, EGL/, KHR/)
#pragma GCC poison glClear eglGetDisplay khronos_int32_t
// GLFW (GLFW/glfw3.h)
#pragma GCC poison glfwInit
