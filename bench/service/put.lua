-- PUT /documents/metre/{cle} with a 10 KB body. Every request writes a new key
-- with version 0, so every write is accepted (no 409 skews the figures).
-- Arguments: the session token, then optionally a total rate in requests per
-- second and the number of wrk threads sharing it: without them wrk sends each
-- request as soon as the previous answer is in.
local fils = 0
function setup(thread)
  fils = fils + 1
  thread:set("fil", fils)
end

local ffi = require("ffi")
ffi.cdef [[
  typedef struct { long tv_sec; long tv_nsec; } horloge_t;
  int clock_gettime(int, horloge_t*);
]]
local lue = ffi.new("horloge_t")
local function maintenantMs()
  ffi.C.clock_gettime(1, lue) -- CLOCK_MONOTONIC
  return tonumber(lue.tv_sec) * 1000 + tonumber(lue.tv_nsec) / 1e6
end

-- Paced mode: each thread hands out send slots `intervalle` ms apart to its
-- connections as they become free. A connection waits at most for the slots
-- handed out before it, so the wait is bounded by the connections of the thread.
local intervalle, prochain = nil, 0
local function rythme()
  local maintenant = maintenantMs()
  local creneau = math.max(prochain, maintenant)
  prochain = creneau + intervalle
  return math.floor(creneau - maintenant + 0.5)
end

function init(args)
  jeton = args[1]
  local debit, nbFils = tonumber(args[2]), tonumber(args[3])
  if debit then
    intervalle = (nbFils or 1) * 1000 / debit
    delay = rythme
  end
  compteur = 0
  local enveloppe = '{"version":0,"contenu":{"lignes":""}}'
  corps = '{"version":0,"contenu":{"lignes":"' .. string.rep("x", 10240 - #enveloppe) .. '"}}'
  entetes = { ["Authorization"] = "Bearer " .. jeton, ["Content-Type"] = "application/json" }
end

function request()
  compteur = compteur + 1
  return wrk.format("PUT", "/documents/metre/f" .. fil .. "-" .. compteur, entetes, corps)
end
