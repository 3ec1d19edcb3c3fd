// The page as the host opens it.
return { page: await etatPage() };
