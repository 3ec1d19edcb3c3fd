-- PUT /documents/metre/{cle} with a 10 KB body. Every request writes a new key
-- with version 0, so every write is accepted (no 409 skews the figures).
local fils = 0
function setup(thread)
  fils = fils + 1
  thread:set("fil", fils)
end

function init(args)
  jeton = args[1]
  compteur = 0
  local enveloppe = '{"version":0,"contenu":{"lignes":""}}'
  corps = '{"version":0,"contenu":{"lignes":"' .. string.rep("x", 10240 - #enveloppe) .. '"}}'
  entetes = { ["Authorization"] = "Bearer " .. jeton, ["Content-Type"] = "application/json" }
end

function request()
  compteur = compteur + 1
  return wrk.format("PUT", "/documents/metre/f" .. fil .. "-" .. compteur, entetes, corps)
end
