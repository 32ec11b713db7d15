# The order the code is built in, lowest first: the layers, and the areas of the runtime below
# them all. A file includes headers of its own layer or area and of those before it, never of
# those after it; the headers right under Runtime/Core/Public belong to no area and come before
# every area. cmake/CheckLayers.cmake holds the tree to this order.
set(QUARNEL_LAYERS Runtime/Core crypto storage tool)
set(QUARNEL_CORE_AREAS
  memory
  containers
  strings
  commandline
  threads
  archives
  paths
  files
  modules
  codecs
)
