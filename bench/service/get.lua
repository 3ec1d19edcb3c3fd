-- GET /documents?depuis=CURSOR, the pull every client makes every 20 seconds.
function init(args)
  jeton = args[1]
  chemin = "/documents?depuis=" .. args[2]
  entetes = { ["Authorization"] = "Bearer " .. jeton }
end

function request()
  return wrk.format("GET", chemin, entetes)
end
